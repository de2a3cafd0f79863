#pragma once
#include <string>

#include "engine/core/Geometry.h"
#include "game/social/PanelPaging.h"
#include "game/social/UserInfo_Child.h"

namespace engine {
class ListView;
}

// A panel page that lists rows ten a page: a scroll to the bottom asks for the
// next page while none is out, and its buttons act only inside the list's
// visible rectangle.
class UserInfo_ListChild : public UserInfo_Child {
public:
    // Requests the next page; true shows the panel's busy overlay.
    void link(bool overlay);
    void listListen(engine::Ref* sender, int event);
    // Stores the list's visible rectangle in world coordinates.
    void onShowFinish() override;

    engine::ListView* getList() const { return list_; }
    const PanelPaging& getPaging() const { return paging_; }
    const engine::Rect& getVisibleRect() const { return visible_; }

protected:
    ~UserInfo_ListChild() override;
    void onExit() override;
    // Loads the page and finds its list; false without either.
    bool initList(UserInfo_Main* main, const char* layout, const char* listName);
    // The page and body of the next page's request.
    virtual std::string pageName() const = 0;
    virtual std::string pageBody() const = 0;
    // The answer, the overlay and the loading flag already cleared.
    virtual void onPage(engine::HttpResponse* response) = 0;
    bool insideList(engine::Node* node) const;

    engine::Node* layout_ = nullptr;
    engine::ListView* list_ = nullptr;
    PanelPaging paging_;
    engine::Rect visible_;
};
