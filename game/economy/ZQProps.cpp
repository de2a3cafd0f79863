/*
 * Maps a prop type to its icon layout and its name in the text table, and checks types that arrive
 * as text before they become integers.
 */
#include "game/economy/ZQProps.h"

#include <cctype>

#include "engine/services/FileUtils.h"
#include "engine/widgets/LayoutLoader.h"
#include "game/framework/TextNumber.h"
#include "game/framework/ZQMData.h"

std::string ZQProps::iconFile(PropType type) { return "GProps/Props_" + std::to_string(type) + ".csb"; }

std::string ZQProps::nameKey(PropType type) { return "PropType_" + std::to_string(type); }

std::string ZQProps::name(PropType type) { return ZQMData::getInstance()->ReadXMl(nameKey(type)); }

engine::Node* ZQProps::create(const PropType& type) {
    const std::string file = iconFile(type);
    // Tested before loading, so an unknown type gives null and callers must check for it.
    if (!engine::FileUtils::instance().fileExists(file)) return nullptr;
    return engine::LayoutLoader::loadNode(file);
}

bool ZQProps::parseType(const std::string& text, PropType& type) {
    // Eleven characters hold the longest 32-bit value, "-2147483648". A lone "-" or a leading "+"
    // is refused too, and type is left unchanged on failure.
    if (text.empty() || text.size() > 11) return false;
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    type = parseIntClamped(text);
    return true;
}
