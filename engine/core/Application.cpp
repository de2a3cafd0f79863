/*
 * Keeps a process-wide pointer to the current application object and one copy of the surface
 * attributes. The static background and foreground calls become virtual calls on that object, and
 * reach no game code when there is none.
 */
#include "engine/core/Application.h"

#include "engine/services/KeyValueStore.h"

namespace engine {
namespace {
Application* gApp = nullptr;
GLContextAttrs gAttrs;
} // namespace

Application::Application() { gApp = this; }

Application::~Application() {
    // A later application may have taken over gApp, so only its current holder clears it.
    if (gApp == this) gApp = nullptr;
}

Application* Application::getInstance() { return gApp; }

void Application::enterBackground() {
    KeyValueStore& store = KeyValueStore::instance();
    if (store.isOpen()) store.flush();
    if (gApp) gApp->applicationDidEnterBackground();
}

void Application::enterForeground() {
    if (gApp) gApp->applicationWillEnterForeground();
}

void Application::setGLContextAttrs(const GLContextAttrs& attrs) { gAttrs = attrs; }

const GLContextAttrs& Application::getGLContextAttrs() { return gAttrs; }

} // namespace engine
