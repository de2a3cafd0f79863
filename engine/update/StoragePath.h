#pragma once
#include <string>

namespace engine {

// Where an update may write: `relative` taken under `storage` (an existing
// folder). Empty, refused, when `relative` is empty, absolute, holds "..", a
// backslash or a NUL, names a folder (ends with "/"), or resolves (through
// links too) outside `storage`. Otherwise the absolute target path.
std::string storageTarget(const std::string& storage, const std::string& relative);

} // namespace engine
