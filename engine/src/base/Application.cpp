/*
 * Publishes the most recently constructed Application through getInstance, until that object is
 * destroyed.
 */
#include "eng/base/Application.h"

namespace eng {

namespace {
Application* g_instance = nullptr;
}

Application* Application::getInstance() { return g_instance; }

Application::Application() { g_instance = this; }

Application::~Application() {
    if (g_instance == this) g_instance = nullptr;
}

}  // namespace eng
