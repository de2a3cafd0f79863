/*
 * Forwards both digest forms to the engine's MD5 functions, keeping no state.
 */
#include "game/framework/Md5.h"

#include "engine/services/Digest.h"

Md5::Digest Md5::digest(std::string_view data) { return engine::md5(data); }

std::string Md5::hex(std::string_view data) { return engine::md5Hex(data); }
