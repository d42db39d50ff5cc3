// The one place that includes GTK and WebKitGTK and decides what their
// versions allow. Every file of this shell includes this header instead of
// the toolkit's own, so a version switch never hides elsewhere.
#pragma once

#include <gtk/gtk.h>
// X11 only for what GDK does not wrap: the window's owning process and the
// loss of the display connection.
#include <gdk/gdkx.h>
#include <webkit2/webkit2.h>

#if !GTK_CHECK_VERSION(3, 22, 0)
#error "GTK 3.22 or newer is needed (GdkMonitor, GdkSeat)"
#endif

// Script messages that the host answers (promise replies) arrived in 2.40;
// before that the bridge could not reply at all.
#if !WEBKIT_CHECK_VERSION(2, 40, 0)
#error "WebKitGTK 2.40 or newer is needed (script message replies)"
#endif
