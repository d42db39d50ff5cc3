#include "web_engine.h"

namespace solitaire::gtk {

void prepareEngineEnvironment(bool skipGl) {
    // The page's scripts run for microseconds per click and a few
    // milliseconds per frame of fireworks. JavaScriptCore's optimising
    // compiler (and the one above it) buys nothing there, yet its compiled
    // code and working memory kept the web process growing by about 10 MB
    // over a session. The interpreter and the baseline compiler stay, for a
    // quick start. JavaScriptCore takes its options only from the
    // environment, which the web process inherits from this one. A value
    // already set is kept, so that a developer can turn it back on.
    g_setenv("JSC_useDFGJIT", "false", FALSE);

    if (!skipGl) return;
    // The engine draws on the CPU (applyGameSettings): its frames reach the
    // window through shared memory and nothing in either process ever draws
    // with GL. Yet by default both GTK and the engine set GL up before the
    // first frame: GTK opens GLX inside gtk_init to choose its visuals, and
    // the engine sets up EGL for its DMA-BUF renderer before it starts the
    // web process, each loading Mesa (with a software rasteriser, libLLVM).
    // Skipping both starts the web process about 110 ms sooner (measured on
    // WebKitGTK 2.50 with Mesa's software rasteriser; with a GPU's driver the
    // set-up is cheaper but still unused). The engine then logs that GTK gave
    // it no GL and keeps compositing off for good, which is what the policy
    // asks anyway. The web process still sets up its own EGL; no variable
    // reaches that without breaking it.
    //
    // What a later WebKitGTK could change: a release that needs GL in the UI
    // process even to show frames drawn on the CPU would show a blank view
    // with these set (the WebKit suite would see it at once); a release that
    // drops the older renderer behind WEBKIT_DISABLE_DMABUF_RENDERER would
    // ignore the variable. A value the user set is kept either way, so
    // `GDK_GL=` and `WEBKIT_DISABLE_DMABUF_RENDERER=0` restore the defaults.
    g_setenv("GDK_GL", "disable", FALSE);
    g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
}

void declareEngineLimits(WebKitUserContentManager* content) {
    // Drawing on the CPU, the engine paints no backdrop filter: it applies
    // them only to the layers it composites. The page draws its own backdrop
    // where it needs one when the root says so (web/celebration).
    WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(
        ":root { --engine-backdrop-filter: none; }", WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
        WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
    webkit_user_content_manager_add_style_sheet(content, sheet);
    webkit_user_style_sheet_unref(sheet);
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
