/* The label font, linked into the program so that no installed font is needed. */
    .section .rodata
    .global brennok_serif_font
    .global brennok_serif_font_end
    .balign 16
brennok_serif_font:
    .incbin BRENNOK_SERIF_FONT_PATH
brennok_serif_font_end:
    .byte 0
    .section .note.GNU-stack,"",@progbits
