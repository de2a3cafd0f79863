#pragma once
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class Action;
class Node;

// Steps every running action once per frame. Actions added during a frame are
// first stepped in the next one. A target's actions pause and resume together.
class ActionManager {
public:
    ~ActionManager();
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    void removeAll();

    void update(float dt, uint64_t frame);
    void setCurrentFrame(uint64_t nextFrameToRun) { nextFrame_ = nextFrameToRun; }

private:
    struct Running {
        Action* action;  // retained
        uint64_t startFrame;
        bool removed = false;
    };
    struct Entry {
        Node* target = nullptr;
        bool paused = false;
        bool removed = false;
        std::vector<Running> actions;
    };
    Entry* find(const Node* target) const;
    void markRemoved(Entry& e, size_t i);
    void compact();

    std::vector<std::unique_ptr<Entry>> entries_;
    std::unordered_map<const Node*, Entry*> index_;
    uint64_t nextFrame_ = 1;
    int locked_ = 0;
    bool dirty_ = false;
};

} // namespace engine
