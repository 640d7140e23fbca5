/* Gathers every game-logic global marked KVT_STATE into one contiguous zero-filled output
   section, placed before .bss. Its bounds are the writable range of the game image. */
SECTIONS
{
  .kvt_image (NOLOAD) : ALIGN(64)
  {
    kvt_image_begin = .;
    KEEP(*(.bss.kvt_image))
    . = ALIGN(64);
    kvt_image_end = .;
  }
}
INSERT BEFORE .bss;
