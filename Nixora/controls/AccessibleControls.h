#pragma once

// What assistive technology (screen readers, AT-SPI) sees of the custom
// controls: the progress ring is a progress bar with a value, the drop view
// a button that opens the file chooser, the icon stack a picture. Standard Qt
// widgets need nothing. Installed once; each custom control calls it.
class AccessibleControls
{
public:
    static void install();
};
