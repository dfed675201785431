/*
 * Leads each kind of input to a language's builder through a chain of overloads: an image is
 * packed into a bitmap, a bitmap is wrapped as rows, and the overload for rows picks the darkness
 * and calls the builder.
 */
#include "protocol_printing/printer_language.h"

namespace tiklon::protocol_printing {

int darkness_for(const PrinterLanguage& language, std::int32_t print_depth) {
    return print_depth == 7 ? language.light : print_depth == 15 ? language.dark : language.normal;
}

fw::Result<Stream> build_commands(const PrinterLanguage& language, printing::PackedRows& rows,
                                  const LabelPlacement& at, std::int32_t dpi, std::int32_t print_depth) {
    return language.build(rows, at, dpi, darkness_for(language, print_depth));
}

fw::Result<Stream> build_commands(const PrinterLanguage& language, const printing::MonochromeBitmap& bitmap,
                                  const LabelPlacement& at, std::int32_t dpi, std::int32_t print_depth) {
    // The adapter serves this one call, so the same bitmap can be built again from its first row.
    printing::BitmapRows rows(bitmap);
    return build_commands(language, rows, at, dpi, print_depth);
}

fw::Result<Stream> build_commands(const PrinterLanguage& language, const printing::Image& image,
                                  const LabelPlacement& at, std::int32_t dpi, std::int32_t print_depth) {
    // Packing with another language's rule could print the graphic inverted.
    return build_commands(language, printing::pack_bitmap(image, language.dots), at, dpi, print_depth);
}

}  // namespace tiklon::protocol_printing
