#pragma once
// Counts the posts of one notification, keeping each post's text (empty when
// its object is not a text).
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/services/BoxedString.h"
#include "game/framework/ZQNotification.h"

struct PostLog {
    explicit PostLog(const char* name) : owner(engine::Node::create()) {
        ZQNotification::add(owner.get(),
                            [this](engine::Ref* o) {
                                auto* s = dynamic_cast<engine::BoxedString*>(o);
                                texts.push_back(s ? s->getValue() : "");
                            },
                            name);
    }
    ~PostLog() { ZQNotification::removeAll(owner.get()); }
    size_t count() const { return texts.size(); }
    engine::RefPtr<engine::Node> owner;
    std::vector<std::string> texts;
};
