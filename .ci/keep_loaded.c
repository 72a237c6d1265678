/* Preloaded under the sanitizers: libraries are never unloaded, so a leak
   report inside Mesa's driver still names its library and the suppressions
   can match it. Without this the driver is gone by exit and the report
   shows an unknown module. */
int dlclose(void *handle) {
    (void)handle;
    return 0;
}
