#pragma once
#include <string>

namespace engine {
class Node;
}

using PropType = int;

// A prop's icon node, from its type: the layout "GProps/Props_<type>.csb".
// Only the integer type enters the file and key names, never a server text.
class ZQProps {
public:
    // A new node from the type's layout; null, with nothing loaded, when the
    // layout does not exist. Callers set anchor and position.
    static engine::Node* create(const PropType& type);
    static std::string iconFile(PropType type);
    // The text-table key "PropType_<type>" and the name it gives.
    static std::string nameKey(PropType type);
    static std::string name(PropType type);
    // A type sent as text: its integer, false when the text is no integer.
    static bool parseType(const std::string& text, PropType& type);
};
