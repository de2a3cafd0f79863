#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class Node;

// Walks a list of nodes in place, holding none of them, for the per-frame
// visit. The owner calls `beforeEdit` before every change to the list: the
// first change while a walk runs keeps a copy of the list as it was, each node
// held, and the walk goes on over that copy. So a node reached by the walk may
// remove itself, its siblings or its parent, and each node listed when the
// walk started stays alive until the walk ends, as if the walk held them all.
class NodeListWalk {
public:
    template <class List, class Visit>
    void walk(const List& list, Visit visit) {
        ++depth_;
        for (size_t i = 0;; ++i) {
            Node* node;
            if (kept_) {
                if (i >= kept_->size()) break;
                node = (*kept_)[i].get();
            } else {
                if (i >= list.size()) break;
                node = raw(list[i]);
            }
            visit(node);
        }
        if (--depth_ == 0) {
            auto kept = std::move(kept_);  // released after the walk lets go of it
        }
    }

    template <class List>
    void beforeEdit(const List& list) {
        if (depth_ > 0 && !kept_) kept_ = std::make_unique<std::vector<RefPtr<Node>>>(list.begin(), list.end());
    }

private:
    static Node* raw(Node* node) { return node; }
    static Node* raw(const RefPtr<Node>& node) { return node.get(); }

    int depth_ = 0;
    std::unique_ptr<std::vector<RefPtr<Node>>> kept_;
};

} // namespace engine
