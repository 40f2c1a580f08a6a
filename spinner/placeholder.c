/* Defines a single function that takes nothing and returns zero. */
int qxbar_spinner_placeholder(void) { return 0; }
