#include "web_engine.h"

namespace solitaire::gtk {

void prepareEngineEnvironment() {
    // The page's scripts run for microseconds per click and a few
    // milliseconds per frame of fireworks. JavaScriptCore's optimising
    // compiler (and the one above it) buys nothing there, yet its compiled
    // code and working memory kept the web process growing by about 10 MB
    // over a session. The interpreter and the baseline compiler stay, for a
    // quick start. JavaScriptCore takes its options only from the
    // environment, which the web process inherits from this one. A value
    // already set is kept, so that a developer can turn it back on.
    g_setenv("JSC_useDFGJIT", "false", FALSE);
}

GObjectPtr<WebKitWebContext> newGameWebContext(WebKitWebsiteDataManager* dataManager) {
    auto context = GObjectPtr<WebKitWebContext>::adopt(WEBKIT_WEB_CONTEXT(
        g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", dataManager, nullptr)));
    if (!context) return context;
    // The page is one document for the program's whole life and fetches the
    // same few dozen files again and again (every deal draws faces anew).
    // The document-viewer model switches the engine's memory cache off, so
    // each new <img> fetched and parsed its face again and the web process
    // grew with every game; the document-browser model keeps one copy of
    // each file and a small cache, with no back-forward pages to speak of.
    webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
    return context;
}

void applyGameSettings(WebKitSettings* settings) {
    // Drawing on the CPU on every machine. The board is a few dozen boxes
    // and images at 800 x 850 and the fireworks a 2D canvas: painting them
    // takes a few milliseconds a frame. Compositing through GL instead costs
    // a GL context in the web process (a slower start, tens of MB more), and
    // on machines without a GPU a software rasteriser doing the same work
    // more slowly; with a GPU it would save little for a window this size.
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_settings_set_enable_2d_canvas_acceleration(settings, FALSE);
    webkit_settings_set_enable_webgl(settings, FALSE);

    // Features the page never uses: no media, no storage, no navigation
    // history.
    webkit_settings_set_enable_media(settings, FALSE);
    webkit_settings_set_enable_mediasource(settings, FALSE);
    webkit_settings_set_enable_media_stream(settings, FALSE);
    webkit_settings_set_enable_encrypted_media(settings, FALSE);
    webkit_settings_set_enable_html5_local_storage(settings, FALSE);
    webkit_settings_set_enable_html5_database(settings, FALSE);
    webkit_settings_set_enable_page_cache(settings, FALSE);
}

}  // namespace solitaire::gtk
