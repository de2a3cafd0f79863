#pragma once
#include <rapidjson/document.h>

#include "engine/scene/Node.h"

namespace engine {
class HttpResponse;
class ListView;
class TouchListener;
class Widget;
}

// A room's ranking: the player's own row and the places of the current level.
// With fetch it asks for them ("getLimitActRank.asp" kind 3); without, it is a
// modal dialog with a close button. Nothing in the game opens it.
class customsRank : public engine::Node {
public:
    static constexpr const char* kLayout = "quorvel/customs_rank.ExportJson";
    static constexpr const char* kTag = "customsRank";
    static constexpr int kTimeout = 8;
    static constexpr unsigned char kShade = 108;

    static customsRank* create(bool fetch);
    bool init(bool fetch);
    ~customsRank() override;

    void onEnter() override;
    void onExit() override;

    // Fills the own row and the list from a "0001" reply's "param".
    void fill(const rapidjson::Value& param);

    engine::Widget* getLayout() const { return layout_; }
    engine::ListView* getList() const { return list_; }

private:
    using engine::Node::init;
    void link();
    void onHttpRequestCompleted(engine::HttpResponse* response);
    void close();

    bool fetch_ = false;
    engine::Widget* layout_ = nullptr;  // a child
    engine::ListView* list_ = nullptr;
    engine::Widget* template_ = nullptr;  // the list's hidden "pel_row"
    engine::TouchListener* listener_ = nullptr;  // without fetch; retained
};
