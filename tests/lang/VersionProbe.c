/* A library that only carries a version record. */
int version_probe(void) { return 0; }
