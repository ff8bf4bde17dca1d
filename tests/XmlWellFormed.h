// An independent judge of exported XML: xmllint, from libxml2.
#pragma once

#include "ProcessOutput.h"
#include "ScratchFolder.h"

#include <string>

// xmllint's complaints about the document (empty when it is well-formed), or its own failure.
inline std::string XmllintErrors(const ScratchFolder& folder, const std::string& document)
{
    const std::string path = folder.Write("xmllint-input.xml", document);
    return OutputOf("xmllint --noout '" + path + "' 2>&1 || echo 'xmllint refused the document'");
}
