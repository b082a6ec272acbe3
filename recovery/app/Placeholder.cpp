// Defines one global integer, initialised to zero, and nothing else.
int rb_app_placeholder = 0;
