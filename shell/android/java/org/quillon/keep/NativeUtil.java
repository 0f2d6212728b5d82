package org.quillon.keep;

/**
 * The bridge between the app and the game's native core. The core sends numbered commands (fromCpp) and asks for
 * numbered values (getNativeData); the app answers through the handler it installs, and reports back with
 * fromNative, which the core queues as an event for its current screen. Any thread may call fromNative.
 */
public final class NativeUtil {
    /** What the app does with the core's commands and queries (ad views, videos, fan page). */
    public interface Handler {
        void onCommand(int code, String text);

        String onQuery(int code);
    }

    private static volatile Handler handler;

    private NativeUtil() {}

    public static void setHandler(Handler h) {
        handler = h;
    }

    /** Called by the core on its main thread; dropped while no handler is installed. */
    public static void fromCpp(int code, String text) {
        Handler h = handler;
        if (h != null) h.onCommand(code, text);
    }

    /** Called by the core on its main thread; "" while no handler is installed or it has no answer. */
    public static String getNativeData(int code) {
        Handler h = handler;
        String value = h != null ? h.onQuery(code) : null;
        return value != null ? value : "";
    }

    /** A notice for the core (negative codes): -4 a server video was shown, -8 a rewarded video completed. */
    public static native void fromNative(int code, String text);
}
