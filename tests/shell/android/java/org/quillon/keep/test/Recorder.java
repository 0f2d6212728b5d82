package org.quillon.keep.test;

import java.util.ArrayList;
import java.util.List;
import org.quillon.keep.NativeUtil;

/** The app side in the bridge test: records the core's commands, answers one query, sends notices. */
public final class Recorder implements NativeUtil.Handler {
    private static final List<String> commands = new ArrayList<>();

    /** As the app's activity does, from a class of the app. */
    public static void loadLibrary(String path) {
        System.load(path);
    }

    public static void install() {
        NativeUtil.setHandler(new Recorder());
    }

    public static synchronized String[] takeCommands() {
        String[] out = commands.toArray(new String[0]);
        commands.clear();
        return out;
    }

    @Override
    public void onCommand(int code, String text) {
        synchronized (Recorder.class) {
            commands.add(code + ":" + text);
        }
    }

    @Override
    public String onQuery(int code) {
        return code == 7 ? "seven \u2713 \uD83D\uDE00" : null;
    }

    public static void notifyCore(int code, String text) {
        NativeUtil.fromNative(code, text);
    }

    public static void notifyFromThread(int code, String text) throws InterruptedException {
        Thread sender = new Thread(() -> NativeUtil.fromNative(code, text));
        sender.start();
        sender.join();
    }
}
