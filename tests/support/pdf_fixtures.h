#pragma once

#include <QString>

namespace velnor::testing {

// Writes an A4 PDF of `pages` pages, page n (from 1) reading "<label> page <n>" in large type.
// Needs a QGuiApplication. Returns false when it could not be written.
bool writePdf(const QString &path, int pages, const QString &label = QStringLiteral("Fixture"),
              int landscapeFrom = 0);

// Copies a PDF to `encrypted`, which opens only with `password` (AES-256, by qpdf).
bool encryptPdf(const QString &plain, const QString &encrypted, const QString &password);

QString fileUrl(const QString &path);

} // namespace velnor::testing
