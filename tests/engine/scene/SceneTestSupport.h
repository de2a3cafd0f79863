#pragma once
#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/services/FileUtils.h"
#include "tests/support/EngineTest.h"

// Scene tests find their fixtures (tests/data/scene, written by
// scripts/make_placeholders.py) before the packaged assets.
class SceneTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::FileUtils::instance().addSearchPath(std::string(SLOT_TEST_DATA) + "/scene",
                                                    engine::FileUtils::Position::Front);
    }
    static int lines(const engine::LogCapture& log) {
        return int(std::count(log.text().begin(), log.text().end(), '\n'));
    }
    // Writes bytes under the writable folder and gives the absolute path.
    std::string writeFile(const std::string& name, const std::string& bytes) {
        engine::FileUtils::instance().writeText(writablePath() + name, bytes);
        return writablePath() + name;
    }
};
