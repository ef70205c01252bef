# Adds "Clean metadata with Nixora" to the file context menu of Nautilus
# (needs the python3-nautilus extension loader).
import subprocess
from urllib.parse import unquote, urlparse

from gi.repository import GObject, Nautilus

SUFFIXES = (
    ".jpg",
    ".jpeg",
    ".jpe",
    ".png",
    ".tif",
    ".tiff",
    ".webp",
    ".heic",
    ".heif",
    ".avif",
    ".gif",
    ".psd",
    ".jp2",
    ".jxl",
    ".xmp",
    ".mp4",
    ".mov",
    ".m4v",
    ".3gp",
    ".m4a",
    ".pdf",
    ".docx",
    ".docm",
    ".dotx",
    ".xlsx",
    ".xlsm",
    ".xltx",
    ".pptx",
    ".pptm",
    ".potx",
    ".odt",
    ".ods",
    ".odp",
    ".odg",
    ".ott",
    ".ots",
    ".otp",
    ".otg",
    ".rtf",
)


class NixoraMenuProvider(GObject.GObject, Nautilus.MenuProvider):
    def _paths(self, files):
        paths = []
        for item in files:
            uri = urlparse(item.get_uri())
            if uri.scheme != "file":
                return []
            paths.append(unquote(uri.path))
        return paths

    def _clean(self, _menu, paths):
        # An argument list, never a shell: file names stay file names.
        subprocess.Popen(["nixora", "--context-menu", "--", *paths])

    def get_file_items(self, *args):
        files = args[-1]
        paths = self._paths(files)
        if not paths or not any(p.lower().endswith(SUFFIXES) for p in paths):
            return []
        item = Nautilus.MenuItem(name="Nixora::CleanMetadata", label="Clean metadata with Nixora",
                                 tip="Remove private metadata from the selected files")
        item.connect("activate", self._clean, paths)
        return [item]
