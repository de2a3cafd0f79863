#include "engine/core/Application.h"

namespace engine {
namespace {
Application* gApp = nullptr;
GLContextAttrs gAttrs;
} // namespace

Application::Application() { gApp = this; }

Application::~Application() {
    if (gApp == this) gApp = nullptr;
}

Application* Application::getInstance() { return gApp; }

void Application::setGLContextAttrs(const GLContextAttrs& attrs) { gAttrs = attrs; }

const GLContextAttrs& Application::getGLContextAttrs() { return gAttrs; }

} // namespace engine
