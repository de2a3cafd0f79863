#pragma once
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "engine/scene/Layer.h"
#include "game/economy/PropRows.h"
#include "game/framework/net/wsDelegate.h"
#include "game/ui/AlertDelegate.h"

namespace engine {
class ListView;
class TouchListener;
} // namespace engine

// The in-slot list of the player's props, read and used over the room socket
// ("CheckPropList", "OpenProp"). Construct, init() and autorelease(); the
// table adds it at z 7. A successful use posts "N_SETPROPICON" with the type
// and removes the layer; a refusal shows the server's message in a dialog.
// While a use is pending, further taps send nothing.
class PropLayer : public engine::Layer, public wsDelegate, public AlertDelegate {
public:
    static constexpr const char* kLayout = "GProps/GProps.csb";
    static constexpr const char* kRowLayout = "GProps/GPropsItem.csb";
    static constexpr int kRowTag = 1;
    static constexpr int kDialogZ = 10;
    static constexpr float kRowGap = 0.25f;
    static constexpr float kRowSlide = 0.3f;

    PropLayer() = default;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void onWSMessage(const std::string& type, rapidjson::Document& document) override;

    void OpenCallBack(engine::Ref* sender, int propType);
    void onClose(engine::Ref* sender);

    engine::ListView* getList() const { return list_; }
    bool isUsePending() const { return pending_; }

protected:
    ~PropLayer() override;

private:
    using engine::Layer::init;
    void leaveRegistries();
    void onList(const rapidjson::Value& reply);
    void onOpen(const rapidjson::Value& reply);
    void addRow(const PropRow& row, int index);

    engine::ListView* list_ = nullptr;
    bool pending_ = false;
    int asked_ = 0;
};
