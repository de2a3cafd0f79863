#pragma once
#include <functional>
#include <string>

#include <rapidjson/document.h>

#include "engine/core/Geometry.h"

namespace engine {
class HttpResponse;
class Node;
class Widget;
} // namespace engine

// Small helpers the panel pages and the friends screen share.
namespace SocialNodes {

// What an HTTP answer gave.
enum class ReplyState {
    TransportFailed,  // no answer or a non-2xx status
    Unparsable,       // bytes that are not JSON
    NoEnvelope,       // JSON, but not an object with "code"
    Ok,
};
// Reads an answer into `doc`; a transport failure is logged without the body.
ReplyState read(engine::HttpResponse* response, rapidjson::Document& doc);

// A widget found by name anywhere under `root`, or null.
engine::Widget* widget(engine::Node* root, const std::string& name);
// The same, touch-enabled with the pressed action and a zoom of -0.1.
engine::Widget* pressable(engine::Node* root, const std::string& name);
// Sets the text of any label kind found under `root` by name.
void setText(engine::Node* root, const std::string& name, const std::string& text);

// The player's picture: a NetSprite of `headCode` sized to `size` and centred in
// it, with a VIP frame over it when `vipLevel` is not null.
engine::Node* picture(const std::string& headCode, const engine::Size& size, const std::string* vipLevel);

// A list row: the layout `file` inside a layout widget of its size (the
// widget the list takes); `item` is the loaded layout. Null when missing.
engine::Widget* row(const std::string& file, engine::Node*& item);

// Compact JSON text of a value.
std::string toJson(const rapidjson::Value& value);

// True when the centre of `node` lies inside the world rectangle `visible`.
bool centreInside(engine::Node* node, const engine::Rect& visible);

} // namespace SocialNodes
