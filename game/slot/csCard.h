#pragma once
#include <string>

#include "engine/widgets/Timeline.h"
#include "game/slot/CardParent.h"

// A symbol drawn by its layout, "<folder>/Card/Card_<code>.csb", or the gold
// layout "<folder>/Card/Card_<code>_<level>.csb" for a card level of 1 or more.
// Codes stay integers in those fixed patterns. A code without a layout gives
// an empty symbol (logged once per file) whose win lasts 0 s.
class csCard : public CardParent {
public:
    static csCard* create(const std::string& folder, int code, int cardLevel);
    static csCard* create(const std::string& layoutFile);
    // The layout file of a code; no server text enters it.
    static std::string layoutFile(const std::string& folder, int code, int cardLevel);

    bool init(const std::string& file, bool withTimeline);

    void bagenAni(const std::function<void()>& done) override;
    float bagenAni() override;
    void endAni() override;

    engine::Node* getLayout() const { return layout_; }
    engine::Timeline* getTimeline() const { return timeline_.get(); }
    const std::string& getFile() const { return file_; }

private:
    engine::Node* layout_ = nullptr;      // child "csCardNode"
    engine::RefPtr<engine::Timeline> timeline_;  // run by the layout
    std::string file_;
};
