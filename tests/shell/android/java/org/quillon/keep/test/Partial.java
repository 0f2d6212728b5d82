package org.quillon.keep.test;

/** A bridge class that lacks getNativeData. */
public final class Partial {
    public static int commands = 0;

    public static void fromCpp(int code, String text) {
        commands++;
    }
}
