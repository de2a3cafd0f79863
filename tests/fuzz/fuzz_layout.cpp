// The layout loader over a layout file of any content.
#include <cstddef>
#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/scene/Node.h"
#include "engine/services/FileUtils.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/Timeline.h"
#include "tests/fuzz/FuzzSupport.h"

// Puts the input on disk, since the loader takes a path, and loads it twice, as a node tree and as
// a timeline. The two searches by name run only when a node comes back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Frame mainLoop;
    const std::string path = fuzz::writeInput("fuzz_layout.json", data, size);
    // Each run rewrites the same file name, so entries cached for the previous input have to go
    // before loading.
    engine::FileUtils::instance().purgeCachedEntries();
    if (engine::RefPtr<engine::Node> node = engine::LayoutLoader::loadNode(path)) {
        engine::LayoutLoader::seekNodeByName(node.get(), "btn_ok");
        engine::LayoutLoader::seekWidgetByName(node.get(), "lbl_money");
    }
    engine::RefPtr<engine::Timeline> timeline = engine::LayoutLoader::loadTimeline(path);
    return 0;
}
