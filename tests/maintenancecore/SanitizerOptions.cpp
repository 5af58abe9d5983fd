// The font tests add fonts to fontconfig's current configuration, which lives to the end of the
// process and keeps its character sets by offset, out of LeakSanitizer's sight: under
// AddressSanitizer only fontconfig's own allocations are let off.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif
