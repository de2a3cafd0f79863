#include "game/social/SocialNodes.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/core/Log.h"
#include "engine/net/HttpResponse.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/UILabelParent.h"
#include "engine/widgets/Widget.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/net/ReplyRead.h"
#include "game/ui/HeadFrame.h"
#include "game/ui/NetSprite.h"

namespace SocialNodes {

ReplyState read(engine::HttpResponse* response, rapidjson::Document& doc) {
    if (!response || !response->isSucceed()) {
        engine::log("response failed");
        if (response) engine::log("error buffer: %s", response->getErrorBuffer().c_str());
        return ReplyState::TransportFailed;
    }
    if (!ReplyRead::parse(doc, response->getResponseData())) return ReplyState::Unparsable;
    if (!doc.IsObject() || !ReplyRead::has(doc, "code")) return ReplyState::NoEnvelope;
    return ReplyState::Ok;
}

engine::Widget* widget(engine::Node* root, const std::string& name) {
    return root ? dynamic_cast<engine::Widget*>(SlotFunction::seekNodeByName(root, name)) : nullptr;
}

engine::Widget* pressable(engine::Node* root, const std::string& name) {
    engine::Widget* w = widget(root, name);
    if (w) {
        w->setTouchEnabled(true);
        w->setPressedActionEnabled(true);
        w->setZoomScale(-0.1f);
    }
    return w;
}

void setText(engine::Node* root, const std::string& name, const std::string& text) {
    if (!root) return;
    if (auto* label = dynamic_cast<engine::UILabelParent*>(SlotFunction::seekNodeByName(root, name)))
        label->setUILabelString(text);
}

engine::Node* picture(const std::string& headCode, const engine::Size& size, const std::string* vipLevel) {
    engine::Layout* holder = engine::Layout::create();
    holder->setContentSize(size);
    NetSprite* head = NetSprite::create();
    if (head) {
        head->LoadWithNet(headCode, true, NetSprite::Head);
        head->setContentSize(size);
        head->setAnchorPoint({0.5f, 0.5f});
        head->setPosition(size.width / 2, size.height / 2);
        holder->addChild(head);
    }
    if (vipLevel) {
        if (HeadFrame* frame = HeadFrame::create()) {
            frame->ignoreContentAdaptWithSize(false);
            frame->setContentSize(size);
            frame->ChangeHeadFrame(*vipLevel, 1);
            frame->setAnchorPoint({0.5f, 0.5f});
            frame->setPosition(size.width / 2, size.height / 2);
            holder->addChild(frame, 1);
        }
    }
    return holder;
}

engine::Widget* row(const std::string& file, engine::Node*& item) {
    item = engine::LayoutLoader::loadNode(file);
    if (!item) return nullptr;
    engine::Layout* cell = engine::Layout::create();
    cell->setContentSize(item->getContentSize());
    cell->addChild(item);
    return cell;
}

std::string toJson(const rapidjson::Value& value) {
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    value.Accept(w);
    return buf.GetString();
}

bool centreInside(engine::Node* node, const engine::Rect& visible) {
    if (!node) return false;
    engine::Size s = node->getContentSize();
    engine::Vec2 centre = node->convertToWorldSpace({s.width / 2, s.height / 2});
    return visible.containsPoint(centre);
}

} // namespace SocialNodes
