/*
 * Grabs the hot key Key (Ctrl+Alt and a letter) on the X server's root window, so that pressing it
 * anywhere emits activated. registerHotKey rejects Wayland sessions and missing X connections. It
 * then finds the letter's keycode and the modifier bits Alt and Num Lock are mapped to, and grabs
 * the key once for each lock state, all or nothing. The grab's connection, root, keycode and
 * modifiers are kept in members that nativeEventFilter reads to match incoming key events. release
 * ungrabs and removes the filter; the destructor calls it, and registering again after a release
 * starts afresh.
 */
#include "platform/gui/GlobalHotKey.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeySequence>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <memory>

namespace brimlark {

namespace {

// KeysymOfKey and the modifier grab below depend on this. Changing Key to anything other than
// Ctrl+Alt with a letter stops the build.
static_assert(GlobalHotKey::Key.keyboardModifiers() == (Qt::ControlModifier | Qt::AltModifier)
        && GlobalHotKey::Key.key() >= Qt::Key_A && GlobalHotKey::Key.key() <= Qt::Key_Z,
    "the grab below is made for Ctrl+Alt and a letter");
// The letter's keysym is its lower case (XK_a .. XK_z).
constexpr xcb_keysym_t KeysymOfKey = xcb_keysym_t('a' + (GlobalHotKey::Key.key() - Qt::Key_A));
constexpr xcb_keysym_t KeysymNumLock = 0xff7f; // XK_Num_Lock
constexpr xcb_keysym_t KeysymAltL = 0xffe9; // XK_Alt_L
// The error code registerHotKey reports as the key being taken by another application.
constexpr std::uint8_t BadAccess = 10;

// Every modifier bit a key event can carry (Shift .. Mod5).
constexpr std::uint16_t AllModifiers = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_LOCK | XCB_MOD_MASK_CONTROL
    | XCB_MOD_MASK_1 | XCB_MOD_MASK_2 | XCB_MOD_MASK_3 | XCB_MOD_MASK_4 | XCB_MOD_MASK_5;

struct KeySymbolsDeleter
{
    void operator()(xcb_key_symbols_t *symbols) const { xcb_key_symbols_free(symbols); }
};
using KeySymbols = std::unique_ptr<xcb_key_symbols_t, KeySymbolsDeleter>;

// xcb replies and keycode lists are allocated with malloc, so they are freed with std::free.
struct FreeDeleter
{
    void operator()(void *p) const { std::free(p); }
};

// The modifier bit (e.g. Mod2) to which the server maps a key, 0 when none.
std::uint16_t modifierMaskFor(xcb_connection_t *connection, xcb_key_symbols_t *symbols, xcb_keysym_t keysym)
{
    // The list ends at XCB_NO_SYMBOL, which the inner loop below relies on; a null result means no
    // key types the keysym.
    std::unique_ptr<xcb_keycode_t, FreeDeleter> keycodes(xcb_key_symbols_get_keycode(symbols, keysym));
    if (!keycodes) {
        return 0;
    }
    std::unique_ptr<xcb_get_modifier_mapping_reply_t, FreeDeleter> mapping(
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
    if (!mapping) {
        return 0;
    }
    // The mapping has eight rows (Shift, Lock, Control, Mod1 to Mod5) of keycodes_per_modifier
    // keycodes each, and a row's index is its bit. For example, Num Lock found in row 4 gives 1 <<
    // 4, which is Mod2.
    const xcb_keycode_t *map = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t code = map[modifier * perModifier + i];
            // Unused slots in a row are zero.
            if (code == XCB_NO_SYMBOL) {
                continue;
            }
            for (const xcb_keycode_t *k = keycodes.get(); *k != XCB_NO_SYMBOL; ++k) {
                if (*k == code) {
                    return static_cast<std::uint16_t>(1u << modifier);
                }
            }
        }
    }
    return 0;
}

// Waits until the server has handled every request sent so far, so an
// ungrab is in effect before anyone is told the key is free.
void sync(xcb_connection_t *connection)
{
    // Any round trip waits for all earlier requests, and the reply itself is dropped.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

} // namespace

QString GlobalHotKey::keyText()
{
    return QKeySequence(Key).toString(QKeySequence::NativeText);
}

GlobalHotKey::GlobalHotKey(QObject *parent)
    : QObject(parent)
{
}

GlobalHotKey::~GlobalHotKey()
{
    release();
}

GlobalHotKey::Session GlobalHotKey::currentSession()
{
    Session session;
    session.platformName = QGuiApplication::platformName();
    const QByteArray waylandDisplay = qgetenv("WAYLAND_DISPLAY");
    const QByteArray sessionType = qgetenv("XDG_SESSION_TYPE");
    // Either signal counts. An XWayland client can still have an X connection, yet registerHotKey
    // refuses it as Wayland.
    session.waylandSession
        = !waylandDisplay.isEmpty() || sessionType.compare("wayland", Qt::CaseInsensitive) == 0;
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // The connection is set only on Qt's X11 platform; elsewhere it stays null.
        if (auto *x11 = app->nativeInterface<QNativeInterface::QX11Application>()) {
            session.connection = x11->connection();
        }
    }
    return session;
}

GlobalHotKey::Result GlobalHotKey::registerHotKey()
{
    return registerHotKey(currentSession());
}

GlobalHotKey::Result GlobalHotKey::registerHotKey(const Session &session)
{
    if (isRegistered()) {
        return { true, {} };
    }
    if (session.platformName.startsWith(QLatin1String("wayland")) || session.waylandSession) {
        return { false, QStringLiteral("Wayland does not let applications grab keys globally") };
    }
    if (!session.connection || xcb_connection_has_error(session.connection)) {
        return { false,
            QStringLiteral("no X server (display platform \"%1\")")
                .arg(session.platformName.isEmpty() ? QStringLiteral("none") : session.platformName) };
    }
    xcb_connection_t *connection = session.connection;
    const xcb_setup_t *setup = xcb_get_setup(connection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    if (screens.rem == 0) {
        return { false, QStringLiteral("the X server has no screen") };
    }
    // The grab covers the first screen's root only.
    const xcb_window_t root = screens.data->root;

    KeySymbols symbols(xcb_key_symbols_alloc(connection));
    if (!symbols) {
        return { false, QStringLiteral("the keyboard mapping could not be read") };
    }
    std::unique_ptr<xcb_keycode_t, FreeDeleter> keycodes(
        xcb_key_symbols_get_keycode(symbols.get(), KeysymOfKey));
    // Only the first keycode that types the letter is grabbed.
    if (!keycodes || keycodes.get()[0] == XCB_NO_SYMBOL) {
        return { false,
            QStringLiteral("no key of this keyboard types %1").arg(QKeySequence(Key.key()).toString()) };
    }
    const xcb_keycode_t keycode = keycodes.get()[0];
    std::uint16_t alt = modifierMaskFor(connection, symbols.get(), KeysymAltL);
    if (alt == 0) {
        // If Alt_L is not mapped to any modifier, Mod1 is assumed.
        alt = XCB_MOD_MASK_1;
    }
    const std::uint16_t numLock = modifierMaskFor(connection, symbols.get(), KeysymNumLock);
    const std::uint16_t modifiers = XCB_MOD_MASK_CONTROL | alt;

    // X matches a grab's modifiers exactly, so every lock combination needs its own grab. With Num
    // Lock on Mod2 this makes four grabs: Control|Mod1 plus nothing, Lock, Mod2 or Mod2|Lock. If
    // Num Lock shares Alt's bit, its variants would merely repeat the base grabs and are left out.
    std::vector<std::uint16_t> variants { 0, XCB_MOD_MASK_LOCK };
    if (numLock != 0 && numLock != alt) {
        variants.push_back(numLock);
        variants.push_back(static_cast<std::uint16_t>(numLock | XCB_MOD_MASK_LOCK));
    }

    std::vector<xcb_void_cookie_t> cookies;
    cookies.reserve(variants.size());
    for (const std::uint16_t variant : variants) {
        // Every grab is sent before any is checked, so the checks below wait on requests that are
        // already queued.
        cookies.push_back(
            xcb_grab_key_checked(connection, 1, root, static_cast<std::uint16_t>(modifiers | variant),
                keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    std::vector<std::uint16_t> grabbed;
    std::uint8_t errorCode = 0;
    for (std::size_t i = 0; i < cookies.size(); ++i) {
        std::unique_ptr<xcb_generic_error_t, FreeDeleter> error(xcb_request_check(connection, cookies[i]));
        if (error) {
            // Only the first error decides the message; later ones are ignored.
            if (errorCode == 0) {
                errorCode = error->error_code;
            }
        } else {
            grabbed.push_back(static_cast<std::uint16_t>(modifiers | variants[i]));
        }
    }
    if (errorCode != 0) {
        // All or nothing: a half-grabbed key would work only with some locks on.
        for (const std::uint16_t mods : grabbed) {
            xcb_ungrab_key(connection, keycode, root, mods);
        }
        // The ungrabs must take effect before the failure is reported, so the key is already free
        // when the caller hears of it.
        sync(connection);
        if (errorCode == BadAccess) {
            return { false, QStringLiteral("another application has taken it") };
        }
        return { false, QStringLiteral("the X server refused the key grab (error %1)").arg(errorCode) };
    }

    m_connection = connection;
    m_root = root;
    m_keycode = keycode;
    m_modifiers = modifiers;
    // nativeEventFilter clears these bits from an event's state before comparing it, since they
    // only reflect lock keys.
    m_lockMask = static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | numLock);
    m_grabbedModifiers = std::move(grabbed);
    // The filter is installed once, and only when an application object exists.
    if (!m_filterInstalled && QCoreApplication::instance()) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_filterInstalled = true;
    }
    return { true, {} };
}

bool GlobalHotKey::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result)
{
    Q_UNUSED(result);
    if (!isRegistered() || eventType != "xcb_generic_event_t" || !message) {
        return false;
    }
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks events sent by another client, so masking it off treats them like real key
    // events.
    const std::uint8_t type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) {
        return false;
    }
    const auto *key = static_cast<const xcb_key_press_event_t *>(message);
    if (key->detail != m_keycode || key->root != m_root) {
        return false;
    }
    // For example, a state of Control|Mod1|Mod2|Lock with a lock mask of Lock|Mod2 leaves
    // Control|Mod1, which matches. Adding Shift leaves a state that fails the comparison.
    // AllModifiers also strips pointer-button bits.
    const std::uint16_t state = key->state & AllModifiers & static_cast<std::uint16_t>(~m_lockMask);
    if (state != m_modifiers) {
        return false;
    }
    // A matching release is recognised but emits nothing, so one keystroke gives one activation.
    if (type == XCB_KEY_PRESS) {
        emit activated();
    }
    // Qt still sees the event: it records the press's time there, and the
    // window's activation request must carry that time or a window manager's
    // focus-stealing prevention refuses it. The event is reported on the
    // root window, so no window of ours takes it as a key press.
    return false;
}

void GlobalHotKey::release()
{
    // Removing the filter first means no event is matched while the key is being ungrabbed.
    // Calling release again is harmless.
    if (m_filterInstalled && QCoreApplication::instance()) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
    m_filterInstalled = false;
    // On a broken connection no ungrab is sent, but the grab list is still cleared below.
    if (m_connection && !xcb_connection_has_error(m_connection)) {
        for (const std::uint16_t mods : m_grabbedModifiers) {
            xcb_ungrab_key(m_connection, m_keycode, m_root, mods);
        }
        if (!m_grabbedModifiers.empty()) {
            sync(m_connection);
        }
    }
    m_grabbedModifiers.clear();
    m_connection = nullptr;
}

} // namespace brimlark
