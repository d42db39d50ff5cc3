// How the game's web engine is set up: what it draws with, what it keeps in
// memory, and the features the game never uses, which stay off.
#pragma once

#include "gobject_ptr.h"
#include "platform.h"

namespace solitaire::gtk {

// Sets what GTK and the engine (and its helper processes, which inherit this
// process's environment) read from the environment. With `skipGl`, neither
// GTK nor the engine sets up GL, which the engine as set up here never draws
// with. Call it before GTK starts and before anything starts a thread.
void prepareEngineEnvironment(bool skipGl);

// Tells the pages what the engine, as set up here, leaves undrawn: the
// style sheet of `content` declares it on every document's root.
void declareEngineLimits(WebKitUserContentManager* content);

// A web context over `dataManager` with the game's cache model; null when
// WebKit cannot create one.
GObjectPtr<WebKitWebContext> newGameWebContext(WebKitWebsiteDataManager* dataManager);

// Applies the game's drawing and feature choices to a view's settings.
void applyGameSettings(WebKitSettings* settings);

}  // namespace solitaire::gtk
