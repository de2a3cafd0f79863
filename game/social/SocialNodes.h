#pragma once
#include <functional>
#include <string>

#include <rapidjson/document.h>

#include "engine/core/Geometry.h"
#include "engine/widgets/Widget.h"

namespace engine {
class HttpResponse;
class RadialProgress;
class Ref;
class Node;
class Widget;
} // namespace engine
class LikeCooldown;
class NetSprite;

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
engine::Node* picture(const std::string& headCode, const engine::Size& size, const std::string* vipLevel,
                      int frameKind = 1);

// A list row: the layout `file` inside a layout widget of its size (the
// widget the list takes); `item` is the loaded layout. Null when missing.
engine::Widget* row(const std::string& file, engine::Node*& item);

// Compact JSON text of a value.
std::string toJson(const rapidjson::Value& value);

// A busy overlay (Loading 0, 1.5) on `parent` at `z`, with `tag` (and `name`
// when not empty). With `wait` above 0 it gives up after that long: it removes
// itself and then runs `onGiveUp`. Removing the overlay cancels the wait.
engine::Node* busy(engine::Node* parent, int z, int tag, const std::string& name = "", float wait = 0,
                   std::function<void()> onGiveUp = nullptr);
// A message dialog of `type` with `text` (none when empty) on `parent` at `z`;
// its OK and close both call `ok` with the dialog.
engine::Node* dialog(engine::Node* parent, int type, const std::string& text, int z,
                     std::function<void(engine::Ref*)> ok);

// A popup's HTTP answer read into `doc`: a transport failure sends the
// network-warning event naming `screen`, and it and an unparsable body show
// the connection-lost dialog on `owner` at `z` (OK: `ok`). True for an
// envelope with "code".
bool readAnswer(engine::Node* owner, engine::HttpResponse* response, rapidjson::Document& doc, const char* screen,
                int z, std::function<void(engine::Ref*)> ok);

// A NetSprite of `headCode` filling `panel` (its size and anchor, at (0, 0)).
void headInto(engine::Node* panel, const std::string& headCode);

// A "join" answer's "param": switches to the level loader once, for the first
// element with "tablesize" and a checked, positive "checkpoint". False when
// none has them.
bool joinFirst(const rapidjson::Value& param);

// The two friend buttons for an "ifFriend" state: "2" dims and disables
// both, "1" shows remove, "0" shows add, anything else hides both.
void friendButtons(engine::Widget* add, engine::Widget* remove, const std::string& state);

// The like animation: two hearts at `button` grow and settle, fly to the
// centre of `icon` (or stay) after 1.08 s, then `arrived` runs and they go.
void likeFlight(engine::Node* button, engine::Node* icon, std::function<void()> arrived);

// The like button's cool-down overlay: the grey sprite frame `frame` as a
// reversed radial progress at 0 percent, centred on `button`. Null without
// the frame.
engine::RadialProgress* cooldownOverlay(engine::Widget* button, const std::string& frame);
// Shows `cooldown` on the overlay and the button: dim and disabled while it runs.
void showCooldown(const LikeCooldown& cooldown, engine::RadialProgress* overlay, engine::Widget* button);

// A player's picture for a frame image: a NetSprite of `headCode` of the
// image's size, centred on it behind its frame (z -1); `previous` goes first.
NetSprite* framedHead(engine::Node* frameImage, const std::string& headCode, NetSprite* previous);

// The framed background of a popup panel: "bg.png" filling `panel` and
// "bg1.png" across its top (frames of FriendsLayer's sheet).
void frameBackground(engine::Node* panel);

// A list row's "Pel_light" beside the touched button: shown while the touch
// is down, hidden when it ends or is cancelled. True when the touch ended.
bool rowLight(engine::Ref* button, engine::Widget::TouchEventType type);

// A "give" answer's "param": the gift shop for the first record, on the root
// scene's current screen at z 10 (one shop: each would claim the one gift
// registration). False when none opened.
bool openGiftShop(const rapidjson::Value& param, const std::string& seeUserCode, const std::string& roomCode,
                  std::function<void(const std::string&)> refreshChips);

// True when the centre of `node` lies inside the world rectangle `visible`.
bool centreInside(engine::Node* node, const engine::Rect& visible);

} // namespace SocialNodes
