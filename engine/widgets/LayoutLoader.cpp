/*
 * Builds node trees and timelines from JSON layout files. A file is parsed into a Doc, then a
 * Builder walks its "root" entry: make() creates the node for the entry's type, applyCommon() sets
 * the properties shared by all types, and addChildren() recurses. An entry of type "layout_file"
 * starts another Builder one level deeper. Optional fields of the wrong type mostly read as
 * absent, while structural errors stop the build and leave a reason in `error`, which the public
 * loaders log.
 */
#include "engine/widgets/LayoutLoader.h"

#include <map>
#include <memory>

#include <rapidjson/document.h>

#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/services/FileUtils.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/LoadingBar.h"
#include "engine/widgets/PageView.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/TextField.h"

namespace engine {
namespace {

using Json = rapidjson::Value;
// Counts files inside files, not children inside children. The first file has depth 0, and a
// builder at depth 16 refuses to open another, which also ends a cycle of files that include each
// other.
constexpr int kMaxNesting = 16;

// --- reading fields; a wrong type reads as absent ---

const Json* member(const Json& o, const char* key) {
    // FindMember() may be called only on an object, so this check lets callers pass any value. The
    // pointer returned leads into the document and lives no longer than it does.
    if (!o.IsObject()) return nullptr;
    auto it = o.FindMember(key);
    return it == o.MemberEnd() ? nullptr : &it->value;
}

bool readFloat(const Json& o, const char* key, float& out) {
    const Json* v = member(o, key);
    // On failure `out` keeps its old value; floatOr() relies on that to return its fallback.
    if (!v || !v->IsNumber()) return false;
    out = static_cast<float>(v->GetDouble());
    return true;
}

float floatOr(const Json& o, const char* key, float fallback) {
    float v = fallback;
    readFloat(o, key, v);
    return v;
}

int intOr(const Json& o, const char* key, int fallback) {
    const Json* v = member(o, key);
    if (!v || !v->IsNumber()) return fallback;
    if (v->IsInt()) return v->GetInt();
    // Numbers that are not plain ints lose their fraction, so 3.7 gives 3. One outside the int
    // range, such as 3000000000, gives the fallback, because casting it would be undefined.
    double d = v->GetDouble();
    if (d > 2147483647.0 || d < -2147483648.0) return fallback;
    return static_cast<int>(d);
}

bool readBool(const Json& o, const char* key, bool& out) {
    const Json* v = member(o, key);
    if (!v || !v->IsBool()) return false;
    out = v->GetBool();
    return true;
}

bool boolOr(const Json& o, const char* key, bool fallback) {
    bool v = fallback;
    readBool(o, key, v);
    return v;
}

bool readString(const Json& o, const char* key, std::string& out) {
    const Json* v = member(o, key);
    if (!v || !v->IsString()) return false;
    // The explicit length keeps any zero characters inside the string.
    out.assign(v->GetString(), v->GetStringLength());
    return true;
}

std::string stringOr(const Json& o, const char* key, const std::string& fallback = "") {
    std::string v = fallback;
    readString(o, key, v);
    return v;
}

// A list of numbers; false unless it holds at least `n`.
bool readNumbers(const Json& o, const char* key, size_t n, float* out) {
    const Json* v = member(o, key);
    // Extra elements are ignored. On a false return part of `out` may already be written, so it
    // may be used only after true.
    if (!v || !v->IsArray() || v->Size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (!(*v)[static_cast<rapidjson::SizeType>(i)].IsNumber()) return false;
        out[i] = static_cast<float>((*v)[static_cast<rapidjson::SizeType>(i)].GetDouble());
    }
    return true;
}

// Clamps first, because converting an out-of-range float to a byte is undefined: -5 gives 0, 300
// gives 255 and 127.9 gives 127.
uint8_t byteOf(float v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

bool readColor3(const Json& o, const char* key, Color3B& out) {
    float c[3];
    if (!readNumbers(o, key, 3, c)) return false;
    out = Color3B(byteOf(c[0]), byteOf(c[1]), byteOf(c[2]));
    return true;
}

bool readColor4(const Json& o, const char* key, Color4B& out) {
    const Json* v = member(o, key);
    if (!v || !v->IsArray()) return false;
    // Three numbers leave the alpha at 255, so [255, 0, 0] is opaque red. With four or more, the
    // first four must all be numbers.
    float c[4] = {255, 255, 255, 255};
    if (v->Size() >= 4 ? !readNumbers(o, key, 4, c) : !readNumbers(o, key, 3, c)) return false;
    out = Color4B(byteOf(c[0]), byteOf(c[1]), byteOf(c[2]), byteOf(c[3]));
    return true;
}

// A picture: "name.png" (a file), {"file": ...} or {"frame": ...}.
struct Picture {
    std::string name;
    Widget::TextureResType type = Widget::TextureResType::Local;
    // Tells a missing key from an empty name: "" counts as present, and the loaders are then
    // called with it.
    bool present = false;
};

Picture readPicture(const Json& o, const char* key) {
    Picture p;
    const Json* v = member(o, key);
    if (!v) return p;
    if (v->IsString()) {
        p.name = v->GetString();
        p.present = true;
    } else if (v->IsObject()) {
        // "frame" wins when both keys are given. An object with neither as a string leaves the
        // picture absent.
        if (readString(*v, "frame", p.name)) {
            p.type = Widget::TextureResType::Plist;
            p.present = true;
        } else if (readString(*v, "file", p.name)) {
            p.present = true;
        }
    }
    return p;
}

// Copies a JSON value and everything below it into an engine Value, so the result does not depend
// on the document. A JSON null gives an empty Value.
Value toValue(const Json& v) {
    if (v.IsBool()) return Value(v.GetBool());
    // Must come before IsNumber(), which is true for ints as well: 3 stays an int, while 3.5 and
    // 3000000000 become doubles.
    if (v.IsInt()) return Value(v.GetInt());
    if (v.IsNumber()) return Value(v.GetDouble());
    if (v.IsString()) return Value(std::string(v.GetString(), v.GetStringLength()));
    if (v.IsArray()) {
        ValueVector out;
        for (auto& e : v.GetArray()) out.push_back(toValue(e));
        return Value(std::move(out));
    }
    if (v.IsObject()) {
        ValueMap out;
        // When an object repeats a key, the later entry replaces the earlier one.
        for (auto& m : v.GetObject()) out[m.name.GetString()] = toValue(m.value);
        return Value(std::move(out));
    }
    return Value();
}

// An unknown or missing word means left; vAlignOf() falls back to top in the same way.
TextHAlignment hAlignOf(const std::string& s) {
    if (s == "center") return TextHAlignment::Center;
    if (s == "right") return TextHAlignment::Right;
    return TextHAlignment::Left;
}

TextVAlignment vAlignOf(const std::string& s) {
    if (s == "center") return TextVAlignment::Center;
    if (s == "bottom") return TextVAlignment::Bottom;
    return TextVAlignment::Top;
}

// --- the document ---

struct Doc {
    std::string file;
    // Owns the values that a builder reads by reference, so the Doc must outlive the build.
    std::unique_ptr<rapidjson::Document> json;
};

bool readDoc(const std::string& file, Doc& doc) {
    doc.file = file;
    std::string text = FileUtils::instance().readText(file);
    // An empty file is treated like one that cannot be read.
    if (text.empty()) {
        log("layout: cannot read %s", file.c_str());
        return false;
    }
    doc.json = std::make_unique<rapidjson::Document>();
    std::string why;
    if (!parseJson(*doc.json, "layout", text, kMaxJsonFileBytes, JsonSyntax::Standard, &why)) {
        log("layout: %s is broken: %s", file.c_str(), why.c_str());
        return false;
    }
    // The root object is required even when the caller wants only the timeline.
    if (!doc.json->IsObject() || !member(*doc.json, "root") || !member(*doc.json, "root")->IsObject()) {
        log("layout: %s is broken: no root object", file.c_str());
        return false;
    }
    return true;
}

// Builds the tree of one file. The first failure below an entry travels up as a null node with
// `error` filled in, and a nested file gets its own Builder, whose error is copied to the outer
// one.
class Builder {
public:
    explicit Builder(int depth) : depth_(depth) {}
    // Null when the entry (or a nested file) cannot be built; `error` says why.
    Node* build(const Json& entry);
    std::string error;

private:
    Node* make(const std::string& type, const Json& e);
    void applyCommon(Node* n, const Json& e);
    void applyText(LabelWidget* w, const Json& e);
    void applyPanel(Layout* l, const Json& e);
    void applyScroll(ScrollView* s, const Json& e);
    bool addChildren(Node* n, const std::string& type, const Json& e);
    int depth_;
};

// The table is created on first use, so readers can be registered even while other static objects
// are being initialised. One table serves every load.
std::map<std::string, LayoutLoader::NodeReader>& nodeReaders() {
    static std::map<std::string, LayoutLoader::NodeReader> readers;
    return readers;
}

// Creates the node and applies the fields that belong to its type alone. Built-in names are tested
// before the registered readers, so a reader registered under a built-in name is not reached. Each
// path that returns null sets `error`.
Node* Builder::make(const std::string& type, const Json& e) {
    if (type == "node") return Node::create();
    if (type == "sprite") {
        Sprite* s = Sprite::create();
        Picture p = readPicture(e, "texture");
        if (p.present) loadWidgetPicture(s, p.name, p.type);
        return s;
    }
    if (type == "image") {
        ImageView* v = ImageView::create();
        // "scale9" implies a kept size. The choice is made before loadTexture(), which would
        // otherwise resize the view to its picture.
        if (boolOr(e, "keepSize", false) || boolOr(e, "scale9", false)) v->ignoreContentAdaptWithSize(false);
        v->setScale9Enabled(boolOr(e, "scale9", false));
        Picture p = readPicture(e, "texture");
        if (p.present) v->loadTexture(p.name, p.type);
        return v;
    }
    if (type == "button") {
        Button* b = Button::create();
        // As for images, the size rule is settled before the pictures are loaded.
        if (boolOr(e, "keepSize", false) || boolOr(e, "scale9", false)) b->ignoreContentAdaptWithSize(false);
        b->setScale9Enabled(boolOr(e, "scale9", false));
        float r[4];
        if (readNumbers(e, "capInsets", 4, r)) b->setCapInsets(Rect(r[0], r[1], r[2], r[3]));
        Picture n = readPicture(e, "normal"), p = readPicture(e, "pressed"), d = readPicture(e, "disabled");
        if (n.present) b->loadTextureNormal(n.name, n.type);
        if (p.present) b->loadTexturePressed(p.name, p.type);
        if (d.present) b->loadTextureDisabled(d.name, d.type);
        std::string s;
        if (readString(e, "font", s)) b->setTitleFontName(s);
        float f;
        if (readFloat(e, "fontSize", f)) b->setTitleFontSize(f);
        Color3B c;
        if (readColor3(e, "textColor", c)) b->setTitleColor(c);
        if (readString(e, "text", s)) b->setTitleText(s);
        b->setPressedActionEnabled(boolOr(e, "pressedAction", false));
        if (readFloat(e, "zoomScale", f)) b->setZoomScale(f);
        return b;
    }
    if (type == "checkbox") {
        CheckBox* c = CheckBox::create();
        auto name = [&](const char* k) { return readPicture(e, k); };
        Picture bg = name("background"), bgs = name("backgroundSelected"), cross = name("cross"),
                bgd = name("backgroundDisabled"), crossd = name("crossDisabled");
        // A picture missing from the entry gives an empty name, which the check box reads as no
        // separate look for that state.
        c->loadTextures(bg.name, bgs.name, cross.name, bgd.name, crossd.name, bg.type);
        c->setSelected(boolOr(e, "selected", false));
        return c;
    }
    if (type == "text") {
        Text* t = Text::create();
        std::string s;
        if (readString(e, "font", s)) t->setFontName(s);
        float f;
        if (readFloat(e, "fontSize", f)) t->setFontSize(f);
        applyText(t, e);
        return t;
    }
    if (type == "atlas_text") {
        AtlasText* a = AtlasText::create();
        a->setProperty(stringOr(e, "text"), stringOr(e, "charMap"), intOr(e, "itemWidth", 0),
                       intOr(e, "itemHeight", 0), stringOr(e, "startChar", "0"));
        return a;
    }
    if (type == "bitmap_text") {
        BitmapText* b = BitmapText::create();
        b->setFntFile(stringOr(e, "fnt"));
        applyText(b, e);
        return b;
    }
    if (type == "loading_bar") {
        LoadingBar* l = LoadingBar::create();
        if (boolOr(e, "keepSize", false)) l->ignoreContentAdaptWithSize(false);
        Picture p = readPicture(e, "texture");
        if (p.present) l->loadTexture(p.name, p.type);
        l->setDirection(stringOr(e, "direction") == "right" ? LoadingBar::Direction::Right
                                                            : LoadingBar::Direction::Left);
        l->setPercent(floatOr(e, "percent", 100));
        return l;
    }
    if (type == "text_field") {
        TextField* t = TextField::create();
        std::string s;
        if (readString(e, "font", s)) t->setFontName(s);
        float f;
        if (readFloat(e, "fontSize", f)) t->setFontSize(f);
        Color4B c;
        if (readColor4(e, "textColor", c)) t->setTextColor(c);
        if (readColor4(e, "placeholderColor", c)) t->setPlaceHolderColor(c);
        if (readString(e, "placeholder", s)) t->setPlaceHolder(s);
        int max = intOr(e, "maxLength", 0);
        // Zero, a negative number or a missing key leaves the field's own limit in place.
        if (max > 0) t->setMaxLength(max);
        t->setPasswordEnabled(boolOr(e, "password", false));
        if (readString(e, "text", s)) t->setString(s);
        return t;
    }
    if (type == "panel") {
        Layout* l = Layout::create();
        applyPanel(l, e);
        return l;
    }
    if (type == "scroll_view" || type == "list_view" || type == "page_view") {
        ScrollView* s = type == "scroll_view" ? ScrollView::create()
                        : type == "list_view"  ? static_cast<ScrollView*>(ListView::create())
                                               : static_cast<ScrollView*>(PageView::create());
        applyPanel(s, e);
        // applyPanel() turns clipping off when the key is missing, but scrolling kinds clip by
        // default. An explicit false still stands.
        if (!member(e, "clipping")) s->setClippingEnabled(true);
        applyScroll(s, e);
        if (auto* lv = dynamic_cast<ListView*>(s)) {
            lv->setItemsMargin(floatOr(e, "itemsMargin", 0));
            // Read after applyScroll(), because "center" depends on the final direction: a
            // horizontal list centres its items vertically, another one horizontally. An unknown
            // word changes nothing.
            std::string g = stringOr(e, "gravity");
            if (g == "left") lv->setGravity(ListView::Gravity::Left);
            else if (g == "right") lv->setGravity(ListView::Gravity::Right);
            else if (g == "top") lv->setGravity(ListView::Gravity::Top);
            else if (g == "bottom") lv->setGravity(ListView::Gravity::Bottom);
            else if (g == "center") lv->setGravity(lv->getDirection() == ScrollView::Direction::Horizontal
                                                       ? ListView::Gravity::CenterVertical
                                                       : ListView::Gravity::CenterHorizontal);
        }
        return s;
    }
    if (type == "particle") {
        std::string file = stringOr(e, "file");
        ParticleSystem* p = file.empty() ? nullptr : ParticleSystem::create(file);
        // A missing effect file stays missing; the layout keeps an empty node in its place.
        return p ? static_cast<Node*>(p) : Node::create();
    }
    if (type == "layout_file") {
        std::string file = stringOr(e, "file");
        // Going too deep is an error that fails the whole load, unlike an unreadable file, which
        // only leaves an empty node.
        if (depth_ >= kMaxNesting) {
            error = "layout files nested too deep at " + file;
            return nullptr;
        }
        Doc doc;
        if (!readDoc(file, doc)) return Node::create();  // logged; the slot stays an empty node
        Builder inner(depth_ + 1);
        // The nested root gets its own common properties first. The outer build() then applies
        // those of the "layout_file" entry, so a position given there replaces the one in the
        // nested file.
        Node* n = inner.build((*doc.json)["root"]);
        // A nested file that parses but holds a bad entry fails the outer file too.
        if (!n) error = inner.error;
        return n;
    }
    auto reader = nodeReaders().find(type);
    if (reader != nodeReaders().end()) {
        // The reader receives a reference into the document, which is freed when loading ends, so
        // it must copy whatever it keeps. Common properties and children are handled afterwards,
        // as for built-in types.
        Node* n = reader->second(e);
        if (!n) error = "the reader of \"" + type + "\" made no node";
        return n;
    }
    error = "unknown node type \"" + type + "\"";
    return nullptr;
}

void Builder::applyText(LabelWidget* w, const Json& e) {
    float area[2];
    if (readNumbers(e, "area", 2, area)) w->setTextAreaSize(Size(area[0], area[1]));
    w->setTextHorizontalAlignment(hAlignOf(stringOr(e, "hAlign")));
    w->setTextVerticalAlignment(vAlignOf(stringOr(e, "vAlign")));
    Color4B c;
    if (readColor4(e, "textColor", c)) w->setTextColor(c);
    if (const Json* o = member(e, "outline"); o && o->IsObject()) {
        // An outline without a valid colour stays opaque black, and one without a size gets 1.
        Color4B oc(0, 0, 0, 255);
        readColor4(*o, "color", oc);
        w->enableOutline(oc, intOr(*o, "size", 1));
    }
    if (boolOr(e, "shadow", false)) w->enableShadow();
    std::string s;
    if (readString(e, "text", s)) {
        if (auto* t = dynamic_cast<Text*>(w)) t->setString(s);
        else if (auto* b = dynamic_cast<BitmapText*>(w)) b->setString(s);
    }
}

void Builder::applyPanel(Layout* l, const Json& e) {
    std::string kind = stringOr(e, "backgroundColorType", "none");
    l->setBackGroundColorType(kind == "solid"      ? Layout::BackGroundColorType::Solid
                              : kind == "gradient" ? Layout::BackGroundColorType::Gradient
                                                   : Layout::BackGroundColorType::None);
    Color3B c;
    if (readColor3(e, "backgroundColor", c)) l->setBackGroundColor(c);
    // Needs exactly two colours of at least three numbers each. Both are read before either is
    // applied, so a bad one leaves the start and end colours unchanged.
    if (const Json* g = member(e, "gradient"); g && g->IsArray() && g->Size() == 2) {
        float ca[3], cb[3];
        auto three = [](const Json& arr, float* out) {
            if (!arr.IsArray() || arr.Size() < 3) return false;
            for (rapidjson::SizeType i = 0; i < 3; ++i) {
                if (!arr[i].IsNumber()) return false;
                out[i] = static_cast<float>(arr[i].GetDouble());
            }
            return true;
        };
        if (three((*g)[0], ca) && three((*g)[1], cb))
            l->setBackGroundColor(Color3B(byteOf(ca[0]), byteOf(ca[1]), byteOf(ca[2])),
                                  Color3B(byteOf(cb[0]), byteOf(cb[1]), byteOf(cb[2])));
    }
    l->setBackGroundColorOpacity(byteOf(floatOr(e, "backgroundOpacity", 255)));
    Picture p = readPicture(e, "backgroundImage");
    if (p.present) l->setBackGroundImage(p.name, p.type);
    l->setClippingEnabled(boolOr(e, "clipping", false));
    l->setClippingType(stringOr(e, "clippingType") == "scissor" ? Layout::ClippingType::Scissor
                                                                 : Layout::ClippingType::Stencil);
    std::string lt = stringOr(e, "layoutType", "absolute");
    l->setLayoutType(lt == "vertical"     ? Layout::Type::Vertical
                     : lt == "horizontal" ? Layout::Type::Horizontal
                                          : Layout::Type::Absolute);
}

void Builder::applyScroll(ScrollView* s, const Json& e) {
    // A missing key keeps a horizontal view horizontal and makes any other one vertical. An
    // unknown word also means vertical.
    std::string d = stringOr(e, "direction", s->getDirection() == ScrollView::Direction::Horizontal ? "horizontal"
                                                                                                   : "vertical");
    s->setDirection(d == "horizontal" ? ScrollView::Direction::Horizontal
                    : d == "both"     ? ScrollView::Direction::Both
                    : d == "none"     ? ScrollView::Direction::None
                                      : ScrollView::Direction::Vertical);
    s->setBounceEnabled(boolOr(e, "bounce", false));
}

// Sets what every kind of node shares. Most missing or mistyped fields leave the node as make()
// built it, so a size or colour given here comes after the type's own setup.
void Builder::applyCommon(Node* n, const Json& e) {
    std::string s;
    if (readString(e, "name", s)) n->setName(s);
    const Json* tag = member(e, "tag");
    if (tag && tag->IsInt()) n->setTag(tag->GetInt());
    float v[2];
    if (readNumbers(e, "anchor", 2, v)) n->setAnchorPoint({v[0], v[1]});
    if (readNumbers(e, "size", 2, v)) {
        if (auto* sv = dynamic_cast<ScrollView*>(n)) sv->setContentSize(Size(v[0], v[1]));
        else n->setContentSize(Size(v[0], v[1]));
    }
    if (auto* sv = dynamic_cast<ScrollView*>(n); sv && readNumbers(e, "innerSize", 2, v))
        sv->setInnerContainerSize(Size(v[0], v[1]));
    if (readNumbers(e, "position", 2, v)) n->setPosition(v[0], v[1]);
    // Accepts one number for both axes or a pair: 2 doubles the node, [2, 1] doubles only its
    // width.
    if (const Json* sc = member(e, "scale")) {
        if (sc->IsNumber()) n->setScale(static_cast<float>(sc->GetDouble()));
        else if (readNumbers(e, "scale", 2, v)) n->setScale(v[0], v[1]);
    }
    float f;
    if (readFloat(e, "rotation", f)) n->setRotation(f);
    bool b;
    if (readBool(e, "visible", b)) n->setVisible(b);
    if (readBool(e, "cascadeOpacity", b)) n->setCascadeOpacityEnabled(b);
    if (readFloat(e, "opacity", f)) n->setOpacity(byteOf(f));
    Color3B c;
    if (readColor3(e, "color", c)) n->setColor(c);
    if (const Json* value = member(e, "value")) n->setValueSlot(toValue(*value));
    // Builds a map with integer keys, since JSON keys are strings. It uses the same slot as
    // "value", so it replaces that value when both are given.
    if (const Json* byInt = member(e, "valueByInt"); byInt && byInt->IsObject()) {
        ValueMapIntKey m;
        for (auto& kv : byInt->GetObject()) {
            char* end = nullptr;
            long k = std::strtol(kv.name.GetString(), &end, 10);
            // The whole key must be used up by the number: "12" is kept, "12a" is skipped without
            // an error.
            if (end && *end == '\0' && k >= -2147483647L && k <= 2147483647L) m[static_cast<int>(k)] = toValue(kv.value);
        }
        n->setValueSlot(Value(std::move(m)));
    }
    if (auto* w = dynamic_cast<Widget*>(n)) {
        if (readBool(e, "touchEnabled", b)) w->setTouchEnabled(b);
        if (readBool(e, "swallowTouches", b)) w->setSwallowTouches(b);
        if (readBool(e, "enabled", b)) w->setEnabled(b);
        if (readBool(e, "bright", b)) w->setBright(b);
    }
}

// Builds the children in file order and stops at the first that fails, which fails the parent too.
// A missing list is fine, but one of another type is an error.
bool Builder::addChildren(Node* n, const std::string& type, const Json& e) {
    const Json* kids = member(e, "children");
    if (!kids) return true;
    if (!kids->IsArray()) {
        error = "\"children\" is not a list";
        return false;
    }
    for (auto& k : kids->GetArray()) {
        Node* child = build(k);
        if (!child) return false;
        int z = intOr(k, "z", 0);
        auto* w = dynamic_cast<Widget*>(child);
        // List and page views take widgets through their own calls; plain nodes become ordinary
        // children. The casts hold because make() created `n` from this same type name.
        if (type == "list_view" && w) static_cast<ListView*>(n)->pushBackCustomItem(w);
        else if (type == "page_view" && w) static_cast<PageView*>(n)->addPage(w);
        else n->addChild(child, z);
        // Those two calls take no z, so the order from the entry is applied afterwards.
        if (child->getParent() && child->getLocalZOrder() != z) child->setLocalZOrder(z);
    }
    return true;
}

// Runs make(), applyCommon() and addChildren() in that order, so a container has its type settings
// and size before its children arrive.
Node* Builder::build(const Json& e) {
    if (!e.IsObject()) {
        error = "a node entry is not an object";
        return nullptr;
    }
    std::string type;
    if (!readString(e, "type", type)) {
        error = "a node entry has no type";
        return nullptr;
    }
    Node* n = make(type, e);
    if (!n) return nullptr;
    // Keeps the node alive while its properties and children are applied. The reference is dropped
    // on return, so the caller receives a pointer it does not own.
    RefPtr<Node> hold(n);
    applyCommon(n, e);
    if (!addChildren(n, type, e)) return nullptr;
    return n;
}

// --- timeline ---

bool readKey(const std::string& property, const Json& k, TimelineKey& key) {
    const Json* f = member(k, "frame");
    // A key without a whole, non-negative frame is refused instead of being placed at 0.
    if (!f || !f->IsInt() || f->GetInt() < 0) return false;
    key.frame = f->GetInt();
    key.tween = boolOr(k, "tween", true);
    const Json* v = member(k, "value");
    if (!v) return false;
    if (property == "visible") {
        if (!v->IsBool()) return false;
        key.flag = v->GetBool();
        return true;
    }
    if (property == "frame") {
        // readPicture() looks the field up itself, so it gets the key object and not `v`.
        Picture p = readPicture(k, "value");
        if (!p.present) return false;
        key.picture = p.name;
        key.pictureIsFrame = p.type == Widget::TextureResType::Plist;
        return true;
    }
    // Position and scale need two numbers, colour three, rotation and opacity one.
    size_t want = property == "position" || property == "scale" ? 2 : property == "color" ? 3 : 1;
    if (v->IsNumber()) {
        // One number fills every component: a scale of 1.5 becomes {1.5, 1.5}.
        key.numbers.assign(want, static_cast<float>(v->GetDouble()));
        return true;
    }
    if (!v->IsArray() || v->Size() < want) return false;
    for (rapidjson::SizeType i = 0; i < want; ++i) {
        if (!(*v)[i].IsNumber()) return false;
        key.numbers.push_back(static_cast<float>((*v)[i].GetDouble()));
    }
    return true;
}

bool readTimeline(const Json& t, TimelineData& out, std::string& error) {
    // A negative duration becomes 0.
    out.duration = std::max(0, intOr(t, "duration", 0));
    out.tag = intOr(t, "tag", Action::kInvalidTag);
    static const char* kProperties[] = {"position", "scale", "rotation", "opacity", "color", "visible", "frame"};
    if (const Json* tracks = member(t, "tracks")) {
        // The comma operator stores the message and then returns false; the later checks use the
        // same form.
        if (!tracks->IsArray()) return error = "\"tracks\" is not a list", false;
        for (auto& tr : tracks->GetArray()) {
            TimelineTrack track;
            track.node = stringOr(tr, "node");
            track.property = stringOr(tr, "property");
            bool known = false;
            for (const char* p : kProperties) known = known || track.property == p;
            // readKey() treats any name it does not test for as a single number, so a misspelt
            // property has to be refused here.
            if (!known) return error = "unknown timeline property \"" + track.property + "\"", false;
            const Json* keys = member(tr, "keys");
            if (!keys || !keys->IsArray()) return error = "a track has no keys", false;
            for (auto& k : keys->GetArray()) {
                TimelineKey key;
                if (!readKey(track.property, k, key))
                    return error = "a bad key in the " + track.property + " track of \"" + track.node + "\"", false;
                track.keys.push_back(std::move(key));
            }
            // Keys may come in any order in the file. The stable sort keeps file order for keys on
            // the same frame: 10, 0, 10 becomes 0, 10, 10 with the two tens in their first order.
            std::stable_sort(track.keys.begin(), track.keys.end(),
                             [](const TimelineKey& a, const TimelineKey& b) { return a.frame < b.frame; });
            out.tracks.push_back(std::move(track));
        }
    }
    if (const Json* anims = member(t, "animations"); anims && anims->IsArray()) {
        for (auto& a : anims->GetArray()) {
            // Only the name is required; a missing start or end reads as 0.
            AnimationInfo info{stringOr(a, "name"), intOr(a, "start", 0), intOr(a, "end", 0)};
            if (info.name.empty()) return error = "an animation has no name", false;
            out.animations.push_back(info);
        }
    }
    if (const Json* events = member(t, "events"); events && events->IsArray()) {
        for (auto& ev : events->GetArray()) {
            FrameEvent fe;
            // -1 marks a missing frame, so the check below refuses it together with negative ones.
            fe.frame = intOr(ev, "frame", -1);
            fe.name = stringOr(ev, "name");
            fe.nodeName = stringOr(ev, "node");
            if (fe.frame < 0) return error = "an event has no frame", false;
            out.events.push_back(fe);
        }
    }
    return true;
}

} // namespace

// Returns null after logging when the file or an entry in it cannot be used. A missing nested file
// does not count as such a failure.
Node* LayoutLoader::loadNode(const std::string& file) {
    Doc doc;
    if (!readDoc(file, doc)) return nullptr;
    Builder b(0);
    Node* n = b.build((*doc.json)["root"]);
    if (!n) log("layout: %s is broken: %s", file.c_str(), b.error.c_str());
    return n;
}

Widget* LayoutLoader::loadWidget(const std::string& file) {
    Node* n = loadNode(file);
    if (!n) return nullptr;
    auto* w = dynamic_cast<Widget*>(n);
    // Loading can succeed and still give null here, when the root is a plain node such as a
    // sprite. Load failures have been logged by loadNode().
    if (!w) log("layout: the root of %s is not a widget", file.c_str());
    return w;
}

Timeline* LayoutLoader::loadTimeline(const std::string& file) {
    Doc doc;
    if (!readDoc(file, doc)) return nullptr;
    auto data = std::make_shared<TimelineData>();
    // A file without a "timeline" still gives a Timeline, built from empty data; null means the
    // file or its timeline is broken.
    if (const Json* t = member(*doc.json, "timeline")) {
        std::string error;
        if (!t->IsObject() || !readTimeline(*t, *data, error)) {
            log("layout: the timeline of %s is broken: %s", file.c_str(),
                error.empty() ? "not an object" : error.c_str());
            return nullptr;
        }
    }
    return Timeline::create(data);
}

void LayoutLoader::setNodeReader(const std::string& type, NodeReader reader) {
    // A later reader replaces an earlier one of the same type, and an empty function removes the
    // entry.
    if (reader) nodeReaders()[type] = std::move(reader);
    else nodeReaders().erase(type);
}

Node* LayoutLoader::seekNodeByName(Node* root, const std::string& name) { return Node::findByName(root, name); }

Widget* LayoutLoader::seekWidgetByName(Node* root, const std::string& name) {
    // The filter accepts only widgets, which makes the static_cast valid. A plain node with the
    // same name is passed over, and null stays null when nothing matches.
    return static_cast<Widget*>(
        Node::findByName(root, name, [](Node* n) { return dynamic_cast<Widget*>(n) != nullptr; }));
}

} // namespace engine
