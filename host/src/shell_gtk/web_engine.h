// How the game's web engine is set up: what it draws with, what it keeps in
// memory, and the features the game never uses, which stay off.
#pragma once

#include "gobject_ptr.h"
#include "platform.h"

namespace solitaire::gtk {

// Sets what the engine's helper processes read from the environment they
// inherit. Call it before anything starts a thread or a helper process.
void prepareEngineEnvironment();

// A web context over `dataManager` with the game's cache model; null when
// WebKit cannot create one.
GObjectPtr<WebKitWebContext> newGameWebContext(WebKitWebsiteDataManager* dataManager);

// Applies the game's drawing and feature choices to a view's settings.
void applyGameSettings(WebKitSettings* settings);

}  // namespace solitaire::gtk
