/* Keeps the hidapi stand-in library non-empty while it has no other sources. */
int velmora_hidapi_standin_anchor = 0;
