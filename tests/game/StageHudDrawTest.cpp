// The stage manager's GUI pass and room-edge bars on the headless device,
// read back pixel by pixel.
