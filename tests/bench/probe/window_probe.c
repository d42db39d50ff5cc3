/*
 * window_probe: starts a program and watches its window from the outside
 * until the window's pixels stop changing, without touching the program.
 *
 *   window_probe [--poll MS] [--quiet MS] [--timeout SECONDS] [--expect-board]
 *                [--frames DIR] [--dump FILE.ppm] [--hold] -- PROGRAM [ARGS...]
 *
 * The clock starts right before the fork that runs the program. The probe
 * looks for the program's window every 5 ms: the first viewable, managed
 * (not override-redirect) input-output window near the top of the tree whose
 * _NET_WM_PID is the started process (GTK sets it on its windows). It then
 * grabs the window every --poll ms (default 15) into one shared-memory image
 * (MIT-SHM; plain XGetImage when the server lacks it) and compares every 4th
 * pixel of every 4th row with the previous grab. The window is visually
 * complete at the last grab that differed from the one before, once nothing
 * has changed for --quiet ms (default 2500). With --expect-board the still
 * frame must also show a dealt board (felt and card faces, see below), so
 * that a window that stays blank is not taken for complete; the probe then
 * waits on until it does or the timeout passes.
 *
 * It prints one JSON line; with --hold it then keeps the program running
 * until its standard input closes (so that others can measure and drive it),
 * and in any case ends the program before it exits itself:
 *
 *   {"pid":…,"window":…,"x":…,"y":…,"width":…,"height":…,
 *    "windowMs":…,"boardMs":…,"completeMs":…,"changes":…,
 *    "grabs":…,"grabMs":…,"shm":true|false,"felt":…,"faces":…}
 *
 * windowMs: exec to the window being found viewable. boardMs: to the first
 * grab that passed the board test (-1 if none did). completeMs: to the
 * visually complete grab. changes: distinct frames from the first grab of the
 * window to the complete one, the first counting as one (a black window and
 * then the board is 2). grabs and grabMs: how many grabs, and the mean time
 * one took. felt and faces: the board test's fractions in the last grab.
 * Exit status 1 (and "error" in the JSON) if the program ends, or no window
 * appears or it does not go still (with --expect-board: on the board) in time.
 *
 * --frames DIR writes every distinct frame, scaled down four times from the
 * full grab, as DIR/NNN-MSms.ppm (binary PPM; NNN counts from 000, MS is the
 * time since exec). --dump writes the last grab at full size.
 */
#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <errno.h>
#include <math.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

/* A dealt board at 800 x 850 is mostly felt, with eight face-up cards (seven
 * column tops and the waste) and the toolbar. The page before the game screen
 * mounts is black, and the web view starts out white, so both tests are
 * needed: felt alone is the empty board, white alone the blank view. */
static const double min_felt = 0.25;
static const double min_faces = 0.04;
static const double max_faces = 0.40;

/* Pixels compared between grabs: every STEP-th of every STEP-th row. */
enum { STEP = 4, SCALE = 4 };

static double now_ms(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static void sleep_ms(double ms) {
    if (ms <= 0) return;
    struct timespec ts = {(time_t)(ms / 1000), (long)(fmod(ms, 1000) * 1e6)};
    while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
    }
}

static int x_failed;

static int note_errors(Display *display, XErrorEvent *event) {
    (void)display;
    (void)event;
    x_failed = 1; /* windows come and go while we walk the tree and grab them */
    return 0;
}

static Atom wm_pid_atom;

static long window_pid(Display *display, Window window) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = NULL;
    long pid = -1;
    if (XGetWindowProperty(display, window, wm_pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (type == XA_CARDINAL && format == 32 && count == 1) pid = (long)*(unsigned long *)data;
        XFree(data);
    }
    return pid;
}

/* The first viewable, managed input-output window of process `pid`, among the
 * top-levels and (under a reparenting window manager) their children. */
static Window find_window(Display *display, Window parent, long pid, int depth) {
    Window root_return, parent_return, *children = NULL;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root_return, &parent_return, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; i++) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        if (attributes.class == InputOutput && !attributes.override_redirect &&
            window_pid(display, children[i]) == pid)
            found = children[i];
        else if (depth > 0)
            found = find_window(display, children[i], pid, depth - 1);
    }
    if (children) XFree(children);
    return found;
}

static int shift_of(unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        shift++;
    }
    return shift;
}

/* Grabs of one window: into one shared-memory segment the size of the screen
 * when the server offers MIT-SHM, else one XGetImage per grab. */
struct grabber {
    Display *display;
    int shm;
    XShmSegmentInfo segment;
    size_t segment_bytes;
    XImage *image;
};

static void grabber_init(struct grabber *g, Display *display) {
    memset(g, 0, sizeof *g);
    g->display = display;
    g->segment.shmid = -1;
    if (!XShmQueryExtension(display)) return;
    int screen = DefaultScreen(display);
    XImage *probe = XShmCreateImage(display, DefaultVisual(display, screen), (unsigned)DefaultDepth(display, screen),
                                    ZPixmap, NULL, &g->segment, (unsigned)DisplayWidth(display, screen),
                                    (unsigned)DisplayHeight(display, screen));
    if (!probe) return;
    /* Room for the whole screen at 32 bits a pixel: every window grab fits. */
    g->segment_bytes = (size_t)probe->bytes_per_line * (size_t)probe->height;
    if ((size_t)DisplayWidth(display, screen) * 4 * (size_t)probe->height > g->segment_bytes)
        g->segment_bytes = (size_t)DisplayWidth(display, screen) * 4 * (size_t)probe->height;
    probe->obdata = NULL; /* XDestroyImage would free it: it is our segment info */
    XDestroyImage(probe);
    g->segment.shmid = shmget(IPC_PRIVATE, g->segment_bytes, IPC_CREAT | 0600);
    if (g->segment.shmid < 0) return;
    g->segment.shmaddr = shmat(g->segment.shmid, NULL, 0);
    /* Marked for removal at once: it goes when both sides have detached,
     * however the probe ends. */
    if (g->segment.shmaddr == (char *)-1) {
        shmctl(g->segment.shmid, IPC_RMID, NULL);
        return;
    }
    g->segment.readOnly = False;
    x_failed = 0;
    int attached = XShmAttach(display, &g->segment);
    XSync(display, False);
    shmctl(g->segment.shmid, IPC_RMID, NULL);
    if (!attached || x_failed) {
        shmdt(g->segment.shmaddr);
        return;
    }
    g->shm = 1;
}

static void grabber_release_image(struct grabber *g) {
    if (!g->image) return;
    if (g->shm) {
        g->image->data = NULL; /* the segment outlives the image */
        g->image->obdata = NULL;
    }
    XDestroyImage(g->image);
    g->image = NULL;
}

/* Grabs width x height of the window; the image stays valid until the next call. */
static XImage *grab(struct grabber *g, Window window, const XWindowAttributes *attributes, int width, int height) {
    if (!g->shm) {
        grabber_release_image(g);
        g->image = XGetImage(g->display, window, 0, 0, (unsigned)width, (unsigned)height, AllPlanes, ZPixmap);
        return g->image;
    }
    if (!g->image || g->image->width != width || g->image->height != height ||
        g->image->depth != attributes->depth) {
        grabber_release_image(g);
        g->image = XShmCreateImage(g->display, attributes->visual, (unsigned)attributes->depth, ZPixmap, NULL,
                                   &g->segment, (unsigned)width, (unsigned)height);
        if (!g->image) return NULL;
        if ((size_t)g->image->bytes_per_line * (size_t)height > g->segment_bytes) {
            grabber_release_image(g);
            return NULL;
        }
        g->image->data = g->segment.shmaddr;
    }
    x_failed = 0;
    if (!XShmGetImage(g->display, window, g->image, 0, 0, AllPlanes) || x_failed) return NULL;
    return g->image;
}

static void grabber_close(struct grabber *g) {
    grabber_release_image(g);
    if (g->shm) {
        XShmDetach(g->display, &g->segment);
        XSync(g->display, False);
        shmdt(g->segment.shmaddr);
        g->shm = 0;
    }
}

struct rgb_reader {
    int rs, gs, bs;
    int direct; /* 32-bit pixels in the probe's own byte order: read them in place */
};

static struct rgb_reader reader_for(const XImage *image) {
    const uint16_t one = 1;
    const int little = *(const uint8_t *)&one == 1;
    struct rgb_reader r = {shift_of(image->red_mask), shift_of(image->green_mask), shift_of(image->blue_mask),
                           image->bits_per_pixel == 32 && image->byte_order == (little ? LSBFirst : MSBFirst)};
    return r;
}

static inline unsigned long pixel_at(XImage *image, const struct rgb_reader *r, int x, int y) {
    if (r->direct) return *(const uint32_t *)(image->data + (size_t)y * (size_t)image->bytes_per_line + (size_t)x * 4);
    return XGetPixel(image, x, y);
}

static inline void split(const XImage *image, const struct rgb_reader *r, unsigned long pixel, int rgb[3]) {
    rgb[0] = (int)((pixel & image->red_mask) >> r->rs);
    rgb[1] = (int)((pixel & image->green_mask) >> r->gs);
    rgb[2] = (int)((pixel & image->blue_mask) >> r->bs);
}

struct sample {
    uint32_t *pixels;
    size_t count, capacity;
    int width, height;
    double felt, faces;
};

/* Reads the compared pixels of the grab and classifies them. */
static int take_sample(XImage *image, int width, int height, struct sample *out) {
    struct rgb_reader r = reader_for(image);
    size_t count = (size_t)((width + STEP - 1) / STEP) * (size_t)((height + STEP - 1) / STEP);
    if (count > out->capacity) {
        uint32_t *grown = realloc(out->pixels, count * sizeof *grown);
        if (!grown) return 0;
        out->pixels = grown;
        out->capacity = count;
    }
    size_t n = 0;
    long felt = 0, faces = 0;
    for (int y = 0; y < height; y += STEP) {
        for (int x = 0; x < width; x += STEP) {
            unsigned long pixel = pixel_at(image, &r, x, y);
            int c[3];
            split(image, &r, pixel, c);
            /* Only the colour counts: on a 24-bit visual the pad byte is
               whatever the client wrote (GTK and WebKit differ there). */
            out->pixels[n++] = (uint32_t)(pixel & (image->red_mask | image->green_mask | image->blue_mask));
            if (c[0] > 215 && c[1] > 215 && c[2] > 215) faces++;
            else if (c[1] > c[0] + 12 && c[1] > c[2] + 6 && c[1] > 40) felt++;
        }
    }
    out->count = n;
    out->width = width;
    out->height = height;
    out->felt = n ? (double)felt / (double)n : 0;
    out->faces = n ? (double)faces / (double)n : 0;
    return 1;
}

static int same_sample(const struct sample *a, const struct sample *b) {
    return a->width == b->width && a->height == b->height && a->count == b->count &&
           memcmp(a->pixels, b->pixels, a->count * sizeof *a->pixels) == 0;
}

static int is_board(const struct sample *s) {
    return s->felt >= min_felt && s->faces >= min_faces && s->faces <= max_faces;
}

/* Writes the grab as binary PPM, each output pixel the mean of a scale x scale block. */
static void write_ppm(const char *path, XImage *image, int width, int height, int scale) {
    FILE *file = fopen(path, "wb");
    if (!file) {
        fprintf(stderr, "window_probe: cannot write %s\n", path);
        return;
    }
    struct rgb_reader r = reader_for(image);
    int out_w = width / scale, out_h = height / scale;
    fprintf(file, "P6\n%d %d\n255\n", out_w, out_h);
    unsigned char *row = malloc((size_t)out_w * 3);
    for (int oy = 0; oy < out_h && row; oy++) {
        for (int ox = 0; ox < out_w; ox++) {
            int sum[3] = {0, 0, 0};
            for (int dy = 0; dy < scale; dy++)
                for (int dx = 0; dx < scale; dx++) {
                    int c[3];
                    split(image, &r, pixel_at(image, &r, ox * scale + dx, oy * scale + dy), c);
                    for (int k = 0; k < 3; k++) sum[k] += c[k];
                }
            for (int k = 0; k < 3; k++) row[ox * 3 + k] = (unsigned char)(sum[k] / (scale * scale));
        }
        fwrite(row, 1, (size_t)out_w * 3, file);
    }
    free(row);
    fclose(file);
}

/* Asks the program to end, as a session manager would, and makes sure it does. */
static void end_program(pid_t pid) {
    kill(pid, SIGTERM);
    for (int waited = 0; waited < 5000; waited += 10) {
        if (waitpid(pid, NULL, WNOHANG) == pid) return;
        sleep_ms(10);
    }
    kill(pid, SIGKILL);
    waitpid(pid, NULL, 0);
}

static int usage(void) {
    fprintf(stderr, "usage: window_probe [--poll MS] [--quiet MS] [--timeout SECONDS] [--expect-board]\n"
                    "                    [--frames DIR] [--dump FILE.ppm] [--hold] -- PROGRAM [ARGS...]\n");
    return 2;
}

int main(int argc, char **argv) {
    double timeout_ms = 30000, poll_ms = 15, quiet_ms = 2500;
    const char *dump = NULL, *frames = NULL;
    int hold = 0, expect_board = 0;
    int i = 1;
    for (; i < argc; i++) {
        if (strcmp(argv[i], "--") == 0) {
            i++;
            break;
        }
        if (strcmp(argv[i], "--hold") == 0) {
            hold = 1;
            continue;
        }
        if (strcmp(argv[i], "--expect-board") == 0) {
            expect_board = 1;
            continue;
        }
        if (i + 1 >= argc) return usage();
        if (strcmp(argv[i], "--timeout") == 0) timeout_ms = atof(argv[++i]) * 1000;
        else if (strcmp(argv[i], "--poll") == 0) poll_ms = atof(argv[++i]);
        else if (strcmp(argv[i], "--quiet") == 0) quiet_ms = atof(argv[++i]);
        else if (strcmp(argv[i], "--frames") == 0) frames = argv[++i];
        else if (strcmp(argv[i], "--dump") == 0) dump = argv[++i];
        else return usage();
    }
    if (i >= argc || poll_ms < 1 || quiet_ms < 0) return usage();

    Display *display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "window_probe: cannot open display %s\n", getenv("DISPLAY") ? getenv("DISPLAY") : "(unset)");
        return 2;
    }
    XSetErrorHandler(note_errors);
    Window root = DefaultRootWindow(display);
    int screen_w = DisplayWidth(display, DefaultScreen(display));
    int screen_h = DisplayHeight(display, DefaultScreen(display));
    wm_pid_atom = XInternAtom(display, "_NET_WM_PID", False);
    struct grabber grabber;
    grabber_init(&grabber, display);
    /* WINDOW_PROBE_TRACE=1 prints every grab that differs, to check the board test. */
    const int trace = getenv("WINDOW_PROBE_TRACE") != NULL;

    double start = now_ms();
    pid_t pid = fork();
    if (pid < 0) {
        perror("window_probe: fork");
        return 2;
    }
    if (pid == 0) {
        close(ConnectionNumber(display));
        execvp(argv[i], argv + i);
        perror("window_probe: exec");
        _exit(127);
    }

    Window window = 0;
    double window_ms = -1, board_ms = -1, complete_ms = -1, grab_total_ms = 0;
    long grabs = 0, changes = 0;
    struct sample samples[2] = {{0}, {0}};
    struct sample *last = &samples[0], *next = &samples[1];
    int have_last = 0, width = 0, height = 0;
    XWindowAttributes attributes = {0};
    const char *error = NULL;
    double next_grab = 0;
    for (;;) {
        double elapsed = now_ms() - start;
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            error = "the program ended before its window went still";
            pid = 0;
            break;
        }
        if (elapsed > timeout_ms) {
            if (!window && window_ms < 0) error = "no window appeared in time";
            else if (expect_board && have_last && elapsed - complete_ms >= quiet_ms) error = "the window went still without the board";
            else error = "the window did not go still in time";
            break;
        }
        if (!window) {
            window = find_window(display, root, pid, 2);
            if (!window) {
                sleep_ms(5);
                continue;
            }
            if (window_ms < 0) window_ms = now_ms() - start;
            next_grab = now_ms();
        }
        if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) {
            window = 0;
            continue;
        }
        /* Only the part on screen can be grabbed. */
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
        width = attributes.width < screen_w - x ? attributes.width : screen_w - x;
        height = attributes.height < screen_h - y ? attributes.height : screen_h - y;
        double before = now_ms();
        XImage *image = width > 0 && height > 0 ? grab(&grabber, window, &attributes, width, height) : NULL;
        double at = now_ms();
        if (image && take_sample(image, width, height, next)) {
            grabs++;
            grab_total_ms += at - before;
            at -= start;
            if (!have_last || !same_sample(next, last)) {
                if (frames) {
                    char path[4096];
                    snprintf(path, sizeof path, "%s/%03ld-%.0fms.ppm", frames, changes, at);
                    write_ppm(path, image, width, height, SCALE);
                }
                changes++;
                complete_ms = at;
                if (trace)
                    fprintf(stderr, "%.1f ms: frame %ld, felt %.3f, faces %.3f\n", at, changes, next->felt, next->faces);
                struct sample *swap = last;
                last = next;
                next = swap;
                have_last = 1;
                if (board_ms < 0 && is_board(last)) board_ms = at;
            }
            if (at - complete_ms >= quiet_ms && (!expect_board || is_board(last))) break;
        }
        /* A steady rhythm: the next grab is due a poll after the last was. */
        next_grab += poll_ms;
        double wait = next_grab - now_ms();
        if (wait < 0) next_grab = now_ms();
        sleep_ms(wait);
    }

    int x = 0, y = 0;
    if (window) {
        Window child;
        XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
        if (dump && grabber.image) write_ppm(dump, grabber.image, width, height, 1);
    }
    const int used_shm = grabber.shm;
    grabber_close(&grabber);
    printf("{\"pid\":%d,\"window\":%lu,\"x\":%d,\"y\":%d,\"width\":%d,\"height\":%d,"
           "\"windowMs\":%.1f,\"boardMs\":%.1f,\"completeMs\":%.1f,\"changes\":%ld,"
           "\"grabs\":%ld,\"grabMs\":%.3f,\"shm\":%s,\"felt\":%.3f,\"faces\":%.3f",
           (int)pid, (unsigned long)window, x, y, attributes.width, attributes.height, window_ms, board_ms,
           complete_ms, changes, grabs, grabs ? grab_total_ms / (double)grabs : 0.0, used_shm ? "true" : "false",
           last->felt, last->faces);
    if (error) printf(",\"error\":\"%s\"", error);
    printf("}\n");
    fflush(stdout);
    XCloseDisplay(display);
    free(samples[0].pixels);
    free(samples[1].pixels);
    if (hold && !error) {
        char buffer[256];
        while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
        }
    }
    if (pid > 0) end_program(pid);
    return error ? 1 : 0;
}
