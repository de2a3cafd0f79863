#pragma once
#include <functional>
#include <string>

#include <rapidjson/document.h>

#include "engine/scene/Node.h"
#include "engine/widgets/Timeline.h"
#include "engine/widgets/Widget.h"

namespace engine {

// Loads layouts in the project's JSON layout format (engine/widgets/LAYOUT.md).
// The file names keep the kinds the game asks for: ".csb" for a node tree with
// its timeline, ".ExportJson" and ".json" for a widget tree; all share one
// format. A missing or broken file gives null and one log line. Pictures a
// layout names that the assets lack stay missing (the caches log them).
class LayoutLoader {
public:
    // The node tree of a layout file; the root has the type the file gives it.
    static Node* loadNode(const std::string& file);
    // The timeline of a layout file (empty when the file has none).
    static Timeline* loadTimeline(const std::string& file);
    // The widget tree of a layout file; null when its root is not a widget.
    static Widget* loadWidget(const std::string& file);

    // A node type of the game's own: `reader` makes the node from its entry
    // (the common fields and children are applied after); null clears it.
    using NodeReader = std::function<Node*(const rapidjson::Value& entry)>;
    static void setNodeReader(const std::string& type, NodeReader reader);

    // Breadth-first search by name, the root included.
    static Node* seekNodeByName(Node* root, const std::string& name);
    static Widget* seekWidgetByName(Node* root, const std::string& name);
};

} // namespace engine
