"""Reads an X display directly through libX11 (ctypes): its top-level windows by title, whether they
are mapped, where they are, and the screen's pixels. One connection, no child process per look, and the
pixels through shared memory: a screenshot of the whole screen takes milliseconds, not the tenth of a
second of `import`.

    screen = XScreen(":5")
    for w in screen.windows():            # (id, title, x, y, width, height) of the mapped ones
    screen.popups()                       # the mapped windows no window manager places: tooltips, menus
        ...
    shot = screen.grab()                  # the whole screen
    shot.stats(x, y, width, height)       # (darkest, mean) of a rectangle, from 0 to 1
    screen.fill_root(0x305590)            # a background to tell from what windows show
    shot.own_stats(x, y, width, height, 0x55)
    screen.pointer_to(x, y); screen.button(1, True); screen.key("a", True)   # input, as a device gives it
"""

import ctypes
import ctypes.util
import time

_x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
_xext = ctypes.CDLL(ctypes.util.find_library("Xext") or "libXext.so.6")
_xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
_xdamage = ctypes.CDLL(ctypes.util.find_library("Xdamage") or "libXdamage.so.1")
_libc = ctypes.CDLL(None, use_errno=True)

Window = ctypes.c_ulong
_IS_VIEWABLE = 2
_ZPIXMAP = 2
_ALL_PLANES = ctypes.c_ulong(~0 & 0xFFFFFFFFFFFFFFFF)


class _Attributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", Window), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class _Image(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_char)), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


_x11.XOpenDisplay.restype = ctypes.c_void_p
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
_x11.XDefaultRootWindow.restype = Window
_x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x11.XQueryTree.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(Window), ctypes.POINTER(Window),
                            ctypes.POINTER(ctypes.POINTER(Window)), ctypes.POINTER(ctypes.c_uint)]
_x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(_Attributes)]
_x11.XFetchName.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(ctypes.c_char_p)]
_x11.XTranslateCoordinates.argtypes = [ctypes.c_void_p, Window, Window, ctypes.c_int, ctypes.c_int,
                                       ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                       ctypes.POINTER(Window)]
_x11.XFree.argtypes = [ctypes.c_void_p]
_x11.XDefaultVisual.restype = ctypes.c_void_p
_x11.XDefaultVisual.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x11.XDefaultDepth.argtypes = [ctypes.c_void_p, ctypes.c_int]


class _ShmSegment(ctypes.Structure):
    _fields_ = [("shmseg", ctypes.c_ulong), ("shmid", ctypes.c_int), ("shmaddr", ctypes.c_void_p),
                ("readOnly", ctypes.c_int)]


_xext.XShmQueryExtension.argtypes = [ctypes.c_void_p]
_xext.XShmCreateImage.restype = ctypes.POINTER(_Image)
_xext.XShmCreateImage.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_void_p,
                                  ctypes.POINTER(_ShmSegment), ctypes.c_uint, ctypes.c_uint]
_xext.XShmAttach.argtypes = [ctypes.c_void_p, ctypes.POINTER(_ShmSegment)]
_xext.XShmDetach.argtypes = [ctypes.c_void_p, ctypes.POINTER(_ShmSegment)]
_xext.XShmGetImage.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(_Image), ctypes.c_int, ctypes.c_int,
                               ctypes.c_ulong]
_xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
_xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
_xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
_x11.XStringToKeysym.restype = ctypes.c_ulong
_x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
_x11.XKeysymToKeycode.restype = ctypes.c_ubyte
_x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x11.XFlush.argtypes = [ctypes.c_void_p]
_xdamage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
_xdamage.XDamageCreate.restype = ctypes.c_ulong
_xdamage.XDamageCreate.argtypes = [ctypes.c_void_p, Window, ctypes.c_int]
_xdamage.XDamageDestroy.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x11.XPending.argtypes = [ctypes.c_void_p]
_x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
_x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]


class _Rectangle(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort), ("height", ctypes.c_ushort)]


class _DamageNotify(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("drawable", ctypes.c_ulong), ("damage", ctypes.c_ulong),
                ("level", ctypes.c_int), ("more", ctypes.c_int), ("timestamp", ctypes.c_ulong), ("area", _Rectangle),
                ("geometry", _Rectangle)]


_libc.shmget.argtypes = [ctypes.c_int, ctypes.c_size_t, ctypes.c_int]
_libc.shmat.restype = ctypes.c_void_p
_libc.shmat.argtypes = [ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
_libc.shmdt.argtypes = [ctypes.c_void_p]
_libc.shmctl.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_void_p]
_IPC_CREAT, _IPC_RMID = 0o1000, 0
_x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x11.XSetWindowBackground.argtypes = [ctypes.c_void_p, Window, ctypes.c_ulong]
_x11.XClearWindow.argtypes = [ctypes.c_void_p, Window]
# A window that goes between two requests is an error the default handler would end the process for.
_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda display, event: 0)
_x11.XSetErrorHandler.argtypes = [ctypes.c_void_p]
_x11.XSetErrorHandler(ctypes.cast(_ERROR_HANDLER, ctypes.c_void_p))


class Shot:
    """One screenshot, as the screen's 32-bit pixels (blue, green, red, unused) row after row. Its
    grey is read as the green channel, which for the greys and whites looked for here is the grey."""

    def __init__(self, pixels, width, height, stride):
        self.pixels, self.width, self.height, self.stride = pixels, width, height, stride

    def region(self, x, y, width, height, step=1):
        """The grey samples of a rectangle (cut to the screen), every `step`-th pixel of every
        `step`-th row."""
        x0, y0 = max(x, 0), max(y, 0)
        x1, y1 = min(x + width, self.width), min(y + height, self.height)
        if x1 <= x0 or y1 <= y0:
            return b""
        rows = (self.pixels[r * self.stride + x0 * 4 + 1:r * self.stride + x1 * 4:4 * step] for r in range(y0, y1, step))
        return b"".join(rows)

    def stats(self, x, y, width, height, step=2):
        """(darkest, mean) grey of a rectangle from 0 to 1, or None when it lies off the screen."""
        samples = self.region(x, y, width, height, step)
        if not samples:
            return None
        return min(samples) / 255, sum(samples) / len(samples) / 255

    def own_stats(self, x, y, width, height, background, step=2):
        """What a window shows of itself in a rectangle over a screen filled with the grey
        `background` (0-255; see fill_root): (share of the samples that are not the background,
        their mean grey, the darkest grey), from 0 to 1; None when the rectangle lies off the screen.
        Where the window has not yet been painted, X leaves what was under it."""
        samples = self.region(x, y, width, height, step)
        if not samples:
            return None
        under = samples.count(background)
        own = len(samples) - under
        if not own:
            return 0.0, 0.0, 1.0
        mean = (sum(samples) - under * background) / own / 255
        return own / len(samples), mean, min(samples) / 255

    def save_pgm(self, path, x=0, y=0, width=None, height=None):
        width = self.width - x if width is None else width
        height = self.height - y if height is None else height
        samples = self.region(x, y, width, height)
        with open(path, "wb") as f:
            f.write(b"P5 %d %d 255\n" % (min(width, self.width - x), min(height, self.height - y)) + samples)


class XScreen:
    def __init__(self, display, wait=0):
        """A connection to `display`, tried for `wait` seconds: an X server started without -noreset
        (as xvfb-run starts Xvfb) resets when its last client goes, and refuses those that come
        meanwhile."""
        deadline = time.monotonic() + wait
        while not (connection := _x11.XOpenDisplay(display.encode())):
            if time.monotonic() >= deadline:
                raise OSError(f"cannot open the display {display}")
            time.sleep(0.05)
        self.display = connection
        self.root = _x11.XDefaultRootWindow(self.display)
        self._shm = None

    def close(self):
        if self._shm:
            segment, _ = self._shm
            _xext.XShmDetach(self.display, ctypes.byref(segment))
            _libc.shmdt(segment.shmaddr)
            self._shm = None
        if self.display:
            _x11.XCloseDisplay(self.display)
            self.display = None

    def fill_root(self, rgb):
        """Paints the screen's background one colour (0xRRGGBB on a true-colour screen), so that what
        lies under a window can be told from what the window shows."""
        _x11.XSetWindowBackground(self.display, self.root, rgb)
        _x11.XClearWindow(self.display, self.root)
        _x11.XSync(self.display, 0)

    def pointer_to(self, x, y):
        """Moves the pointer to (x, y) on the screen, as a mouse does (XTest), without waiting."""
        _xtst.XTestFakeMotionEvent(self.display, -1, int(round(x)), int(round(y)), 0)
        _x11.XFlush(self.display)

    def button(self, number, pressed):
        """Presses or releases a pointer button (4 and 5 are the wheel's steps up and down)."""
        _xtst.XTestFakeButtonEvent(self.display, number, int(pressed), 0)
        _x11.XFlush(self.display)

    def key(self, name, pressed):
        """Presses or releases the key of an X keysym name ("a", "space", "Escape")."""
        code = _x11.XKeysymToKeycode(self.display, _x11.XStringToKeysym(name.encode()))
        if not code:
            raise OSError(f"no key for {name!r}")
        _xtst.XTestFakeKeyEvent(self.display, code, int(pressed), 0)
        _x11.XFlush(self.display)

    def watch_damage(self, window):
        """Starts counting what is drawn into `window` (the X Damage extension, every rectangle)."""
        base, error = ctypes.c_int(), ctypes.c_int()
        if not _xdamage.XDamageQueryExtension(self.display, ctypes.byref(base), ctypes.byref(error)):
            raise OSError("the X server has no damage extension")
        self._damage_event = base.value
        self._damage = _xdamage.XDamageCreate(self.display, window, 0)  # XDamageReportRawRectangles
        self.drawn_pixels()

    def drawn_pixels(self):
        """Pixels drawn into the watched window since the last call (a pixel drawn twice counts twice)."""
        _x11.XSync(self.display, 0)
        event = (ctypes.c_long * 24)()
        total = 0
        while _x11.XPending(self.display):
            _x11.XNextEvent(self.display, event)
            notify = ctypes.cast(event, ctypes.POINTER(_DamageNotify)).contents
            if notify.type == self._damage_event:
                total += notify.area.width * notify.area.height
        return total

    def _children(self, window):
        root, parent = Window(), Window()
        children, count = ctypes.POINTER(Window)(), ctypes.c_uint()
        if not _x11.XQueryTree(self.display, window, ctypes.byref(root), ctypes.byref(parent),
                               ctypes.byref(children), ctypes.byref(count)):
            return []
        ids = [children[i] for i in range(count.value)]
        if children:
            _x11.XFree(ctypes.cast(children, ctypes.c_void_p))
        return ids  # bottom to top

    def _title(self, window):
        name = ctypes.c_char_p()
        if not _x11.XFetchName(self.display, window, ctypes.byref(name)) or not name.value:
            return None
        title = name.value.decode("utf-8", "replace")
        _x11.XFree(ctypes.cast(name, ctypes.c_void_p))
        return title

    def windows(self):
        """The titled windows that are mapped and viewable, bottom to top, as (id, title, x, y, width,
        height) on the screen. A window manager's frames are looked through to the window they hold."""
        found = []
        for top in self._children(self.root):
            for window in [top] + self._children(top):
                attributes = _Attributes()
                if not _x11.XGetWindowAttributes(self.display, window, ctypes.byref(attributes)):
                    continue
                if attributes.map_state != _IS_VIEWABLE:
                    continue
                title = self._title(window)
                if title is None:
                    continue
                x, y, child = ctypes.c_int(), ctypes.c_int(), Window()
                _x11.XTranslateCoordinates(self.display, window, self.root, 0, 0, ctypes.byref(x), ctypes.byref(y),
                                           ctypes.byref(child))
                found.append((window, title, x.value, y.value, attributes.width, attributes.height))
                break
        return found

    def popups(self):
        """The mapped top-level windows that lie outside any window manager's care (override-redirect):
        a program's tooltips and menus, as (id, x, y, width, height), bottom to top."""
        found = []
        for window in self._children(self.root):
            attributes = _Attributes()
            if (_x11.XGetWindowAttributes(self.display, window, ctypes.byref(attributes))
                    and attributes.map_state == _IS_VIEWABLE and attributes.override_redirect):
                found.append((window, attributes.x, attributes.y, attributes.width, attributes.height))
        return found

    def _shared_image(self, width, height):
        """A shared-memory image of the screen's size: the server writes the pixels straight into it."""
        if self._shm:
            return self._shm[1]
        if not _xext.XShmQueryExtension(self.display):
            raise OSError("the X server has no shared-memory extension")
        segment = _ShmSegment()
        image = _xext.XShmCreateImage(self.display, _x11.XDefaultVisual(self.display, 0),
                                      _x11.XDefaultDepth(self.display, 0), _ZPIXMAP, None, ctypes.byref(segment),
                                      width, height)
        if not image:
            raise OSError("no shared-memory image")
        size = image.contents.bytes_per_line * height
        segment.shmid = _libc.shmget(0, size, _IPC_CREAT | 0o600)
        if segment.shmid < 0:
            raise OSError(ctypes.get_errno(), "shmget")
        segment.shmaddr = _libc.shmat(segment.shmid, None, 0)
        segment.readOnly = 0
        image.contents.data = ctypes.cast(segment.shmaddr, ctypes.POINTER(ctypes.c_char))
        attached = _xext.XShmAttach(self.display, ctypes.byref(segment))
        _x11.XSync(self.display, 0)
        # Gone with the last detach, also when this process ends without closing.
        _libc.shmctl(segment.shmid, _IPC_RMID, None)
        if not attached:
            raise OSError("the X server did not attach the shared memory")
        self._shm = (segment, image)
        return image

    def grab(self):
        """The whole screen as it is now (a 32-bit-per-pixel screen, as Xvfb's 24-bit one is)."""
        attributes = _Attributes()
        _x11.XGetWindowAttributes(self.display, self.root, ctypes.byref(attributes))
        image = self._shared_image(attributes.width, attributes.height)
        if not _xext.XShmGetImage(self.display, self.root, image, 0, 0, _ALL_PLANES):
            return None
        img = image.contents
        if img.bits_per_pixel != 32:
            raise OSError(f"a screen of {img.bits_per_pixel} bits per pixel")
        pixels = ctypes.string_at(img.data, img.bytes_per_line * img.height)
        return Shot(pixels, img.width, img.height, img.bytes_per_line)


# Painted under the windows by fill_root: its grey (the green channel) is met in no page drawn here.
BACKGROUND_RGB, BACKGROUND_GREY = 0x305590, 0x55


def seen_part(rect, others):
    """The largest strip of `rect` (x, y, w, h) left when the first of `others` that overlaps it is
    taken away; the whole rect when none does. Enough for the two centred windows looked at here."""
    x, y, w, h = rect
    for ax, ay, aw, ah in others:
        if ax >= x + w or ay >= y + h or ax + aw <= x or ay + ah <= y:
            continue
        strips = [(x, y, w, ay - y), (x, ay + ah, w, y + h - ay - ah), (x, y, ax - x, h),
                  (ax + aw, y, x + w - ax - aw, h)]
        return max(strips, key=lambda s: max(s[2], 0) * max(s[3], 0))
    return rect


def classify(own):
    """What a window with a light page shows of itself (own_stats over BACKGROUND_GREY):
    'under'      nothing yet: X leaves what was under a window until it is painted;
    'undrawn'    itself, but dark (an unpainted window is black, and the pages are light) or only
                 in part (the rest still what was under it);
    'background' all of it, light, without any near-black: a page before its content (or the
                 splash's card still fading in);
    'drawn'      all of it, light, with near-black in it: a page's text."""
    share, mean, darkest = own
    if share < 0.02:
        return "under"
    if mean < 0.5 or share < 0.9:
        return "undrawn"
    return "drawn" if darkest <= 0.3 else "background"


def look(screen, titles):
    """What the windows with these titles show now, over a screen filled by fill_root:
    {title: (kind, own_stats)} for each that is mapped and on the screen, with kind from classify.
    Only the part of a window that no window above covers is looked at, nor one below it that is
    smaller (there, what is under it would not be the background). None when the look tells nothing:
    the windows changed (mapped, went or moved) between the listing and the screenshot."""
    windows = screen.windows()
    if not any(w[1] in titles for w in windows):
        return {}
    shot = screen.grab()
    if shot is None or screen.windows() != windows:
        return None
    seen = {}
    for i, (_, title, x, y, w, h) in enumerate(windows):
        if title not in titles:
            continue
        others = [r[2:] for r in windows[i + 1:]] + [r[2:] for r in windows[:i] if r[4] * r[5] < w * h]
        part = seen_part((x, y, w, h), others)
        if part[2] <= 0 or part[3] <= 0:
            continue
        own = shot.own_stats(*part, BACKGROUND_GREY)
        if own:
            seen[title] = (classify(own), own)
    return seen
