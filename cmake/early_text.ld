/* The program's start and end code and the stubs its calls into shared libraries go
   through, placed before the functions: a session runs them all, and there they share
   the 64 KiB blocks of the functions a session runs first (session_order.txt) instead
   of bringing in one more block at the end of the code. Read by lld with the order. */
SECTIONS {
  .init : { KEEP(*(SORT_NONE(.init))) }
  .fini : { KEEP(*(SORT_NONE(.fini))) }
  .plt : { *(.plt) *(.iplt) }
} INSERT BEFORE .text;
