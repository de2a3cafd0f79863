/*
 * Declares the rankings layer, which keeps only the selected button's name and two plain pointers
 * into its loaded layout between requests. Row data is not stored: each reply is written straight
 * into the layout's items. The public handlers are driven by touches and dialogs, while sending,
 * receiving and filling stay private.
 */
#pragma once
#include <string>

#include <rapidjson/document.h>

#include "engine/widgets/Widget.h"
#include "game/ui/AlertDelegate.h"
#include "game/ui/ZQShowLayer.h"

namespace engine {
class HttpResponse;
class ListView;
} // namespace engine

// The lobby's rankings tab: the chips, popularity and gifts rankings, one at
// a time, each row a player's picture, VIP frame, name and amount, and the
// player's own place below.
class RankingList : public ZQShowLayer, private AlertDelegate {
public:
    static constexpr const char* kLayout = "RankingList/RankingList.csb";
    static constexpr const char* kPage = "rankingList.asp";
    // Shared by the first overlay and the later ones, so one removal by tag serves both.
    static constexpr int kLoadingTag = 3;
    static constexpr int kFirstLoadingZ = 7;
    static constexpr int kLoadingZ = 10;
    static constexpr int kDialogZ = 10;

    static RankingList* create();
    bool init() override;

    void bindingDate();
    void MenuBtnTouchEvent(engine::Ref* sender, engine::Widget::TouchEventType type);
    void AvatarClick(engine::Ref* frame);
    void onOK(engine::Ref* dialog) override;
    void onCancel(engine::Ref* sender) override;

    const std::string& getSelected() const { return selected_; }
    engine::Node* getLayout() const { return layout_; }
    engine::ListView* getList() const { return list_; }

    RankingList();

protected:
    // Protected, so outside code cannot delete the list directly and has to go through its
    // reference count.
    ~RankingList() override;
    void _Load() override;

private:
    void request(const std::string& enterType, const std::string& tag);
    void onHttpRequestCompleted(engine::HttpResponse* response, const std::string& tag);
    void fillRow(engine::Node* item, const std::string& userCode, const std::string& userName,
                 const std::string& amount, const std::string& vipLevel, const std::string& headCode,
                 const std::string& tag);

    // Node name of the highlighted button, used to find it again when another is chosen.
    std::string selected_;
    // Not retained here; it is valid as long as it remains a child of this layer.
    engine::Node* layout_ = nullptr;
    // Points inside layout_, and is null when the layout has no such list.
    engine::ListView* list_ = nullptr;
};
