#pragma once

#include "ui_engine.h"
#include "velnor/plugins/plugin_export.h"

/*
 * The PDF reader's native side: it downloads the document a viewer shows, so the application links
 * no network code for documents.
 *
 * Method channel "PdfReaderChannel":
 *   download {id: integer, url: text}
 *       Fetches an http://, https:// or file:// address into a new private temporary folder (0700).
 *       `id` is chosen by the caller and names the download in the other calls and events. Answers
 *       once the download ends: {path: text, size: integer} with the file's absolute path, or an
 *       error, whose details may hold {status: integer} (the HTTP status):
 *         "unsupported-address"  not an http, https or file address (for example "#")
 *         "not-found"            HTTP 404 or 410, or no regular file at a file address (a pipe,
 *                                a device or a folder is refused without being read)
 *         "http-error"           any other HTTP status of 400 or above
 *         "connection-failed"    the server could not be reached or stopped answering
 *         "connection-lost"      the connection dropped before the whole document arrived
 *         "too-large"            larger than the plugin accepts (a length announced over it is
 *                                refused before any of the body is read)
 *         "too-slow"             the server sent less than 1 KB a second on average over 30 seconds
 *         "write-failed"         the temporary file could not be written
 *         "cancelled"            released before it ended
 *         "invalid-argument"     no id, an id in use, or no url
 *   release {id: integer}
 *       Stops the download if it still runs and removes its folder with the file. Answers null.
 *       Unknown ids are ignored, so releasing twice is harmless.
 *
 * Progress: while a download runs, the plugin sends events to the application side on the channel
 * "PdfReaderChannel/progress/<id>", each a success value {received: integer, total: integer}, total
 * -1 when the size is not known. Nobody needs to listen.
 *
 * Every folder still present when the engine goes away is removed; the folders of a process that
 * was killed are removed when the plugin next registers.
 */
extern "C" VELNOR_PLUGIN_EXPORT void PdfReaderPluginRegisterWithRegistrar(UiPluginRegistrarRef registrar);
