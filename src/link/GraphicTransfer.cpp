#include "link/GraphicTransfer.h"

#include "link/CPrinter.h"
#include "platform/Errors.h"

namespace tessera {

std::string GraphicNameFromFile(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return name.substr(0, name.find('.'));
}

void UploadGraphic(TCPrinter& printer, const std::string& name, const std::string& pcx_bytes,
                   int panel) {
  {
    TShowErrorsScope quiet(printer, false);
    printer.SendCommand(Format("GK\"%s\"\r\n", name.c_str()), TCPrinter::kDefaultPrompt, 0);
  }
  const std::string block = Format("GM\"%s\",%zu\r\n", name.c_str(), pcx_bytes.size()) + pcx_bytes;
  TShowErrorsScope loud(printer, true);
  printer.WriteDataBlock(block, false, panel);
}

void SaveGraphic(TCPrinter& printer, const std::string& name, const std::string& file_name,
                 int panel) {
  printer.ImportFile(Format("GI\"%s\"\r\n", name.c_str()), file_name, panel);
}

}  // namespace tessera
