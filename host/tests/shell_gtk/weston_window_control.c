/* A Weston module that lets a test see and close the compositor's windows, as
 * a dock or a window list would: headless Weston has no input devices, so
 * nothing could press a close button, and its shells offer no other way to
 * send a window xdg_toplevel.close.
 *
 * Loaded with `weston --modules=/path/weston-window-control.so`, it reads one
 * command a line on the compositor's standard input and answers on its
 * standard output:
 *   list       one line `toplevel PID X Y WIDTH HEIGHT APP-ID TITLE` a window
 *              (its frame on the screen, without shadows; `-` for an unset
 *              app id), then `end`
 *   close PID  asks every window of client PID to close, as the compositor's
 *              own close does; answers `closed N` with the number asked
 * When its standard input ends, the compositor ends too, so that one left
 * behind by a test that died does not run on. */
#include <libweston-desktop/libweston-desktop.h>
#include <libweston/libweston.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <wayland-server-core.h>

struct control {
    struct weston_compositor* compositor;
    struct wl_event_source* input;
    char line[256];
    size_t length;
};

typedef void (*toplevel_visitor)(struct weston_view* view, struct weston_desktop_surface* surface,
                                 void* data);

static void for_each_toplevel(struct weston_compositor* compositor, toplevel_visitor visit,
                              void* data) {
    struct weston_layer* layer;
    struct weston_view* view;
    wl_list_for_each(layer, &compositor->layer_list, link) {
        wl_list_for_each(view, &layer->view_list.link, layer_link.link) {
            if (!weston_surface_is_desktop_surface(view->surface)) continue;
            visit(view, weston_surface_get_desktop_surface(view->surface), data);
        }
    }
}

static void print_toplevel(struct weston_view* view, struct weston_desktop_surface* surface,
                           void* data) {
    (void)data;
    const struct weston_geometry frame = weston_desktop_surface_get_geometry(surface);
    const char* app_id = weston_desktop_surface_get_app_id(surface);
    const char* title = weston_desktop_surface_get_title(surface);
    printf("toplevel %d %d %d %d %d %s %s\n", (int)weston_desktop_surface_get_pid(surface),
           (int)view->geometry.x + frame.x, (int)view->geometry.y + frame.y, frame.width,
           frame.height, app_id != NULL && app_id[0] != '\0' ? app_id : "-",
           title != NULL ? title : "");
}

struct close_request {
    pid_t pid;
    int closed;
};

static void close_toplevel(struct weston_view* view, struct weston_desktop_surface* surface,
                           void* data) {
    (void)view;
    struct close_request* request = data;
    if (weston_desktop_surface_get_pid(surface) != request->pid) return;
    weston_desktop_surface_close(surface);
    request->closed++;
}

static void run_command(struct control* control, const char* command) {
    int pid = 0;
    if (strcmp(command, "list") == 0) {
        for_each_toplevel(control->compositor, print_toplevel, NULL);
        printf("end\n");
    } else if (sscanf(command, "close %d", &pid) == 1) {
        struct close_request request = {.pid = pid, .closed = 0};
        for_each_toplevel(control->compositor, close_toplevel, &request);
        printf("closed %d\n", request.closed);
    } else {
        printf("unknown command: %s\n", command);
    }
    fflush(stdout);
}

static int read_commands(int fd, uint32_t mask, void* data) {
    struct control* control = data;
    (void)mask;
    char chunk[256];
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got <= 0) {
        wl_event_source_remove(control->input);
        control->input = NULL;
        weston_compositor_exit(control->compositor);
        return 0;
    }
    for (ssize_t i = 0; i < got; i++) {
        if (chunk[i] != '\n') {
            /* A line too long for any command is cut; it is answered as unknown. */
            if (control->length + 1 < sizeof control->line) control->line[control->length++] = chunk[i];
            continue;
        }
        control->line[control->length] = '\0';
        control->length = 0;
        run_command(control, control->line);
    }
    return 0;
}

WL_EXPORT int wet_module_init(struct weston_compositor* compositor, int* argc, char* argv[]) {
    (void)argc;
    (void)argv;
    struct control* control = calloc(1, sizeof *control);
    if (control == NULL) return -1;
    control->compositor = compositor;
    struct wl_event_loop* loop = wl_display_get_event_loop(compositor->wl_display);
    control->input = wl_event_loop_add_fd(loop, STDIN_FILENO, WL_EVENT_READABLE, read_commands, control);
    if (control->input == NULL) {
        free(control);
        return -1;
    }
    return 0;
}
