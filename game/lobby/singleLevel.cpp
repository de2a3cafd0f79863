/*
 * Shows a list of level tiles built from a server reply. Entering the stage puts up a loading
 * overlay and calls link(); the reply removes the overlay, and loadJsonData() makes one tile per
 * entry that SingleMapRules::tiles() yields. A tile's tag carries its index from there to
 * itemClickCallBack(), which starts the level. If the answer can't be read, the dialog's callback
 * leads through onOK() back to the lobby.
 */
#include "game/lobby/singleLevel.h"

#include "engine/net/HttpResponse.h"
#include "engine/services/BoxedString.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/ListView.h"
#include "game/framework/GameScene.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/net/FormBody.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/lobby/LobbyScreens.h"
#include "game/lobby/SingleMapRules.h"
#include "game/lobby/singleItem.h"
#include "game/social/SocialNodes.h"
#include "game/ui/Loading.h"

singleLevel::singleLevel() {
    setIntoActionByType(ActionFadeIn);
    setOutActionByType(ActionFadeOut);
}

singleLevel* singleLevel::create() { return engine::createAutoreleased<singleLevel>(); }

singleLevel::~singleLevel() { ZQNetWorking::removeNetresquest(this); }

bool singleLevel::init() {
    if (!ZQShowLayer::init()) return false;
    setName("singleLevel");
    layout_ = engine::LayoutLoader::loadNode(kLayout);
    if (!layout_) return false;
    addChild(layout_);
    list_ = dynamic_cast<engine::ListView*>(SlotFunction::seekNodeByName(layout_, "list_single"));
    _LoadScene();
    LobbyScreens::Args faces;
    faces.number = 2;
    if (engine::Node* strip = LobbyScreens::create(LobbyScreens::Screen::level_faces, faces)) layout_->addChild(strip);
    return true;
}

void singleLevel::onEnter() {
    ZQShowLayer::onEnter();
    // An overlay left from an earlier entry goes first, so a single child carries the tag that the
    // reply handler removes.
    removeChildByTag(kLoadingTag);
    if (Loading* overlay = Loading::create(false, 1.5f)) addChild(overlay, kLoadingZ, kLoadingTag);
    link();
}

void singleLevel::link() {
    // Drops this node's earlier request, so two quick calls don't both deliver tiles.
    ZQNetWorking::removeNetresquest(this);
    FormBody body;
    body.add("userCode", ZQMData::getInstance()->userCode);
    ZQNetWorking::link_post(this, kPage, body.str(), "single",
                            [this](engine::HttpClient*, engine::HttpResponse* r) {
                                onSingleHttpRequestCompleted(r, "single");
                            });
}

void singleLevel::onSingleHttpRequestCompleted(engine::HttpResponse* response, const std::string& tag) {
    // Keeps the layer alive to the end of the handler, even if something called from here takes it
    // off the stage.
    engine::RefPtr<singleLevel> hold(this);
    removeChildByTag(kLoadingTag);
    rapidjson::Document doc;
    if (!SocialNodes::readAnswer(this, response, doc, "Customs_level", kDialogZ, [this](engine::Ref* d) { onOK(d); }))
        return;
    if (tag != "single") return;
    // The tiles follow "param" whatever "code" says.
    const rapidjson::Value* param = ReplyRead::find(doc, "param");
    if (!param || !param->IsArray()) return;
    for (const auto& object : param->GetArray()) loadJsonData(object);
}

void singleLevel::loadJsonData(const rapidjson::Value& param) {
    if (!list_) return;
    for (const SingleMapRules::Tile& t : SingleMapRules::tiles(param)) {
        singleItem* item = singleItem::create();
        // A tile fails when its layout can't be loaded, which would hit the following ones too, so
        // the loop ends.
        if (!item) break;
        item->setTag(t.index);
        // The tile's own button holds this callback, so the tile is captured as a bare pointer and
        // not as a reference to itself.
        item->setPlayCallBack([this, item](engine::Ref* sender) { itemClickCallBack(sender, item); });
        item->setLevel(t.index, t.locked, t.cards);
        list_->pushBackCustomItem(item);
    }
}

void singleLevel::itemClickCallBack(engine::Ref*, engine::Layout* tile) {
    if (!tile) return;
    // Tile indexes run one below the level numbers the loader takes: tag 3 starts level 4.
    if (GameScene* root = GameScene::getInstance()) root->swithToGameLoad(tile->getTag() + 1, "-1", ZQMData::Single);
}

void singleLevel::onOK(engine::Ref* dialog) {
    // Removing the dialog and posting the jump can both release this layer, so it is held until
    // the end.
    engine::RefPtr<singleLevel> hold(this);
    if (auto* node = dynamic_cast<engine::Node*>(dialog)) node->removeFromParent();
    ZQNotification::post("N_JUMPTO", engine::BoxedString::create("btn_lobby"));
}
