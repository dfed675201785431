// The pages' own scheme: every request is answered from the embedded asset table.
#include <libsoup/soup.h>

#include <cstring>

#include "framework/gtk/host.h"
#include "framework/serving.h"

namespace fw::gtk {

void Host::on_scheme_request(WebKitURISchemeRequest* request) {
    auto fail = [request](const char* why) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, why);
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
    };
    // The ENCODED flag leaves percent escapes in the path, the form resolve_page takes. A URI that
    // does not parse gives null and ends in the "no such host" error.
    GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED, nullptr);
    const bool ours = uri && g_uri_get_host(uri) && std::strcmp(g_uri_get_host(uri), "localhost") == 0;
    // Copied into a string because the pointer from g_uri_get_path dies with the unref below.
    std::string path = uri ? g_uri_get_path(uri) : "";
    if (uri) g_uri_unref(uri);
    if (!ours) {
        fail("no such host");
        return;
    }
    auto page = context_.assets->resolve_page(path);
    if (!page) {
        fail("no such asset");
        return;
    }

    // Typed by the key of the entry that answered, not by the path asked for: "/splashscreen" may
    // be answered by "/splashscreen.html".
    const std::string type(content_type_for(page->key));
    const gsize size = page->bytes.size();
    // The decoded bytes move into a heap vector that the GBytes borrows without copying. The free
    // function deletes the vector when the last reference goes, so the data outlives this method
    // for as long as the stream is read.
    auto* owned = new std::vector<std::uint8_t>(std::move(page->bytes));
    GBytes* data = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                              [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); },
                                              owned);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
    g_bytes_unref(data);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
    g_object_unref(stream);
    webkit_uri_scheme_response_set_status(response, 200, "OK");
    webkit_uri_scheme_response_set_content_type(response, type.c_str());
    // The page reads the type from the headers, not from the response's own field.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", type.c_str());
    // This call takes ownership of the headers, so they are not unreferenced here, unlike the
    // response and the stream.
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
}

}  // namespace fw::gtk
