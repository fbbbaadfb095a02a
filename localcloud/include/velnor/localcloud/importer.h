#pragma once

#include <QString>

namespace velnor::localcloud {

// Loads documents from a JSON file into the store at dataDir (see the command's --help for the
// format). All documents are written in one transaction, or none.
class Importer final
{
public:
    static constexpr char formatHelp[] =
        "Import format: one JSON object whose keys are document paths (collection/id, with\n"
        "sub-collections as collection/id/sub/id) and whose values are the documents' fields:\n"
        "  {\"notes/cse\": {\"department\": \"Computer Science\", \"bannerUrl\": \"file:///...\"},\n"
        "   \"notes/cse/subjects/ds\": {\"subject\": \"Data Structures\"},\n"
        "   \"notes/cse/subjects/ds/content/n1\": {\"content\": \"Trees\",\n"
        "       \"uploadedDate\": {\"$timestamp\": \"2024-05-01T10:00:00Z\"}}}\n"
        "Plain JSON values map to strings, booleans, null, integers (whole numbers), doubles,\n"
        "arrays and maps. {\"$timestamp\": \"<RFC 3339>\"} is a timestamp; {\"$value\": <REST value>}\n"
        "stores any value in the REST encoding as given, e.g. {\"$value\": {\"bytesValue\": \"AAE=\"}}.\n"
        "An imported document replaces a document with the same path.";

    // Returns the number of documents written, or -1 with *error set.
    static int importFile(const QString &dataDir, const QString &filePath, QString *error);
};

} // namespace velnor::localcloud
