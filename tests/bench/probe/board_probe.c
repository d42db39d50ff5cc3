/*
 * board_probe: starts the game and watches its window from the outside until
 * the dealt board is on screen, without touching the game itself.
 *
 *   board_probe [--timeout SECONDS] [--dump FILE.ppm] [--hold] -- GAME [ARGS...]
 *
 * The clock starts right before the fork that runs the game. The probe polls
 * the X server for a viewable window titled "solitaire by tarnwick", then
 * grabs its pixels every few milliseconds until felt (the green board) and
 * card faces (near-white) cover enough of it. It prints one JSON line; with
 * --hold it then keeps the game running until its standard input closes (so
 * that others can measure and drive it), and in any case ends the game before
 * it exits itself:
 *
 *   {"pid":…,"window":…,"x":…,"y":…,"width":…,"height":…,
 *    "windowMs":…,"boardMs":…,"felt":…,"faces":…}
 *
 * felt and faces are the fractions of sampled pixels of each kind in the
 * frame that satisfied the test. Exit status 1 (and "error" in the JSON) if
 * the game ends or the board does not appear in time.
 */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static const char *const title = "solitaire by tarnwick";

/* A dealt board at 800 x 850 is mostly felt, with eight face-up cards (seven
 * column tops and the waste) and the toolbar. The page before the game screen
 * mounts is black, and the web view starts out white, so both tests are
 * needed: felt alone is the empty board, white alone the blank view. */
static const double min_felt = 0.25;
static const double min_faces = 0.04;
static const double max_faces = 0.40;

static double now_ms(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static void sleep_ms(int ms) {
    struct timespec ts = {ms / 1000, (long)(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
    }
}

static int ignore_errors(Display *display, XErrorEvent *event) {
    (void)display;
    (void)event;
    return 0;  /* windows come and go while we walk the tree */
}

static Window find_window(Display *display, Window parent, int depth) {
    Window root_return, parent_return, *children = NULL;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root_return, &parent_return, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; i++) {
        char *name = NULL;
        if (XFetchName(display, children[i], &name) && name) {
            XWindowAttributes attributes;
            if (strcmp(name, title) == 0 && XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable)
                found = children[i];
            XFree(name);
        }
        if (!found && depth > 0) found = find_window(display, children[i], depth - 1);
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

struct sample {
    double felt;
    double faces;
};

/* Classifies every second pixel of every second row. */
static int sample_window(Display *display, Window window, int width, int height, const char *dump,
                         struct sample *out) {
    XImage *image = XGetImage(display, window, 0, 0, (unsigned)width, (unsigned)height, AllPlanes, ZPixmap);
    if (!image) return 0;
    int rs = shift_of(image->red_mask), gs = shift_of(image->green_mask), bs = shift_of(image->blue_mask);
    long felt = 0, faces = 0, total = 0;
    for (int y = 0; y < height; y += 2) {
        for (int x = 0; x < width; x += 2) {
            unsigned long pixel = XGetPixel(image, x, y);
            int r = (int)((pixel & image->red_mask) >> rs);
            int g = (int)((pixel & image->green_mask) >> gs);
            int b = (int)((pixel & image->blue_mask) >> bs);
            total++;
            if (r > 215 && g > 215 && b > 215) faces++;
            else if (g > r + 12 && g > b + 6 && g > 40) felt++;
        }
    }
    if (dump) {
        FILE *file = fopen(dump, "wb");
        if (file) {
            fprintf(file, "P6\n%d %d\n255\n", width, height);
            for (int y = 0; y < height; y++)
                for (int x = 0; x < width; x++) {
                    unsigned long pixel = XGetPixel(image, x, y);
                    unsigned char rgb[3] = {(unsigned char)((pixel & image->red_mask) >> rs),
                                            (unsigned char)((pixel & image->green_mask) >> gs),
                                            (unsigned char)((pixel & image->blue_mask) >> bs)};
                    fwrite(rgb, 1, 3, file);
                }
            fclose(file);
        }
    }
    XDestroyImage(image);
    out->felt = (double)felt / (double)total;
    out->faces = (double)faces / (double)total;
    return 1;
}

/* Asks the game to end, as a session manager would, and makes sure it does. */
static void end_game(pid_t pid) {
    kill(pid, SIGTERM);
    for (int waited = 0; waited < 5000; waited += 10) {
        if (waitpid(pid, NULL, WNOHANG) == pid) return;
        sleep_ms(10);
    }
    kill(pid, SIGKILL);
    waitpid(pid, NULL, 0);
}

static int usage(void) {
    fprintf(stderr, "usage: board_probe [--timeout SECONDS] [--dump FILE.ppm] [--hold] -- GAME [ARGS...]\n");
    return 2;
}

int main(int argc, char **argv) {
    double timeout_ms = 30000;
    const char *dump = NULL;
    int hold = 0;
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
        if (i + 1 >= argc) return usage();
        if (strcmp(argv[i], "--timeout") == 0) timeout_ms = atof(argv[++i]) * 1000;
        else if (strcmp(argv[i], "--dump") == 0) dump = argv[++i];
        else return usage();
    }
    if (i >= argc) return usage();

    Display *display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "board_probe: cannot open display %s\n", getenv("DISPLAY") ? getenv("DISPLAY") : "(unset)");
        return 2;
    }
    XSetErrorHandler(ignore_errors);
    Window root = DefaultRootWindow(display);
    /* BOARD_PROBE_TRACE=1 prints every sample, to check the thresholds. */
    const int trace = getenv("BOARD_PROBE_TRACE") != NULL;

    double start = now_ms();
    pid_t pid = fork();
    if (pid < 0) {
        perror("board_probe: fork");
        return 2;
    }
    if (pid == 0) {
        close(ConnectionNumber(display));
        execvp(argv[i], argv + i);
        perror("board_probe: exec");
        _exit(127);
    }

    Window window = 0;
    double window_ms = -1, board_ms = -1;
    struct sample last = {0, 0};
    XWindowAttributes attributes = {0};
    const char *error = NULL;
    for (;;) {
        double elapsed = now_ms() - start;
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            error = "the game ended before its board was drawn";
            pid = 0;
            break;
        }
        if (elapsed > timeout_ms) {
            error = window ? "the board did not appear in time" : "no game window appeared in time";
            break;
        }
        if (!window) {
            window = find_window(display, root, 2);
            if (!window) {
                sleep_ms(5);
                continue;
            }
            window_ms = now_ms() - start;
        }
        if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) {
            window = 0;
            continue;
        }
        int sampled = sample_window(display, window, attributes.width, attributes.height, NULL, &last);
        if (trace && sampled) fprintf(stderr, "%.1f ms: felt %.3f, faces %.3f\n", now_ms() - start, last.felt, last.faces);
        if (sampled && last.felt >= min_felt && last.faces >= min_faces && last.faces <= max_faces) {
            board_ms = now_ms() - start;
            break;
        }
        sleep_ms(5);
    }

    int x = 0, y = 0;
    if (window) {
        Window child;
        XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
        if (dump) {
            struct sample ignored;
            sample_window(display, window, attributes.width, attributes.height, dump, &ignored);
        }
    }
    printf("{\"pid\":%d,\"window\":%lu,\"x\":%d,\"y\":%d,\"width\":%d,\"height\":%d,"
           "\"windowMs\":%.1f,\"boardMs\":%.1f,\"felt\":%.3f,\"faces\":%.3f",
           (int)pid, (unsigned long)window, x, y, attributes.width, attributes.height, window_ms, board_ms,
           last.felt, last.faces);
    if (error) printf(",\"error\":\"%s\"", error);
    printf("}\n");
    fflush(stdout);
    XCloseDisplay(display);
    if (hold && !error) {
        char buffer[256];
        while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
        }
    }
    if (pid > 0) end_game(pid);
    return error ? 1 : 0;
}
