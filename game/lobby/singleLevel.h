#pragma once
#include <rapidjson/document.h>

#include "game/ui/ZQShowLayer.h"

namespace engine {
class HttpResponse;
class Layout;
class ListView;
} // namespace engine

// The adventure map under the room panel: one tile per single-player level,
// built from the player's progress ("singledata.asp") each time it enters.
class singleLevel : public ZQShowLayer {
public:
    static constexpr const char* kLayout = "MainSelect/single_game.csb";
    static constexpr const char* kPage = "singledata.asp";
    static constexpr int kLoadingTag = 2;
    static constexpr int kLoadingZ = 3;
    static constexpr int kDialogZ = 3;

    static singleLevel* create();
    bool init() override;

    void link();
    void loadJsonData(const rapidjson::Value& param);
    void itemClickCallBack(engine::Ref* sender, engine::Layout* tile);
    void onOK(engine::Ref* dialog);

    engine::ListView* getList() const { return list_; }

    singleLevel();

protected:
    ~singleLevel() override;
    void onEnter() override;

private:
    void onSingleHttpRequestCompleted(engine::HttpResponse* response, const std::string& tag);

    engine::Node* layout_ = nullptr;
    engine::ListView* list_ = nullptr;
};
